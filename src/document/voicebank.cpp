#include "document/voicebank.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>
#include <system_error>

#include "document/file_io.h"
#include "document/native_file.h"
#include "document/read_error.h"
#include "document/stringtools.h"
#include "document/text_decoder.h"
#include "document/value_limits.h"
#include "document/ui_services.h"

namespace sorvane {

namespace fs = std::filesystem;

namespace {

constexpr int kFirstMappedNote = 24;  // C1
constexpr int kLastMappedNote = 107;  // B7

// VoiceDir comes from a Windows host but may name a folder on any system:
// "\" and "/" both separate folders.
fs::path NativePath(const std::string& dir) {
    std::string s = dir;
    if (fs::path::preferred_separator == '/') std::replace(s.begin(), s.end(), '\\', '/');
    return fs::u8path(s);
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// A voicebank may declare its text files UTF-8 in character.yaml.
bool DeclaresUtf8(const fs::path& voiceDir, const TTextDecoder& decoder) {
    const fs::path yaml = voiceDir / "character.yaml";
    if (!FileExists(yaml.u8string())) return false;
    const TTextFile file = DecodeTextFile(yaml.u8string(), ReadFileBytes(yaml.u8string()), decoder, true);
    for (const TTextLine& line : file.Lines) {
        std::string l = Lower(line.Text);
        l.erase(std::remove_if(l.begin(), l.end(), [](char c) { return c == ' ' || c == '"' || c == '\''; }),
                l.end());
        if (l.rfind("text_file_encoding:", 0) == 0) {
            const std::string v = l.substr(19);
            return v == "utf-8" || v == "utf8";
        }
    }
    return false;
}

// "sub\a" for "sub\a.wav": the extension starts at the last "." of the last path part.
std::string_view WithoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t sep = name.find_last_of("\\/:");
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return name;
    return name.substr(0, dot);
}

// One oto.ini line: fields cut at every "=" and ",", numbered from 1; an empty
// field keeps its default; fields after the 7th are ignored.
TGenon ParseOtoLine(const TTextLine& line, const std::string& otoPath) {
    static const char* const kNames[] = {"", "", "Offset", "Consonant", "Cutoff", "PreUtterance", "VoiceOverlap"};
    TGenon g;
    double* const numbers[] = {nullptr, nullptr, &g.Offset, &g.Consonant, &g.Cutoff, &g.PreUtterance, &g.VoiceOverlap};
    const std::string& text = line.Text;
    std::size_t start = 0;
    for (std::size_t field = 0; field < 7 && start <= text.size(); ++field) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '=' && text[end] != ',') ++end;
        if (end > start) {
            const std::string f = text.substr(start, end - start);
            if (field == 0) {
                g.FileName = f;
            } else if (field == 1) {
                g.Alias = f;
            } else if (!TryParseFloat(f, *numbers[field])) {
                throw ReadError(otoPath, line.Number, kNames[field], f,
                                "\"" + otoPath + "\" の " + std::to_string(line.Number) + " 行目: " + kNames[field] +
                                    " の値 \"" + f + "\" は数値として読めません。");
            } else if (field >= 5 && std::fabs(*numbers[field]) > kLongestTime) {
                // the two values notes take over
                throw ReadError(otoPath, line.Number, kNames[field], f,
                                "\"" + otoPath + "\" の " + std::to_string(line.Number) + " 行目: " + kNames[field] +
                                    " の値 \"" + f + "\" は範囲外です。");
            }
        }
        start = end + 1;
    }
    return g;
}

}  // namespace

struct TVoicebank::TScanState {
    bool Utf8;
    const TTextDecoder& Decoder;
    TUiServices& Ui;
    // Folders already scanned, by identity: one system call per folder,
    // where resolving canonical paths costs a call per level of every path.
    std::unordered_set<TFileId, TFileIdHash> Visited;
    bool Cut;   // folders were left out
    bool Full;  // as many folders as a scan takes: the scan stops
};

void TVoicebank::Clear() {
    Genons.clear();
    PreFixes.fill(TPreFix{});
    ByAlias_.Clear();
    ByStem_.Clear();
}

void TVoicebank::Load(const std::string& VoiceDir, const TTextDecoder& Decoder, TUiServices& Ui) {
    Clear();
    const fs::path root = NativePath(VoiceDir);
    std::error_code ec;
    if (VoiceDir.empty() || !fs::is_directory(root, ec)) return;
    TScanState scan{DeclaresUtf8(root, Decoder), Decoder, Ui, {}, false, false};
    ScanOtoIni(scan, root, std::string(), 0);
    if (scan.Cut) {
        Ui.Warn("音源フォルダ \"" + VoiceDir + "\" の検索を途中で打ち切りました (深さ " +
                std::to_string(ScanLimits.Depth) + " まで、" + std::to_string(ScanLimits.Folders) +
                " フォルダまで)。それより先の oto.ini は読んでいません。");
    }
    LoadPrefixMap(root, scan.Utf8, Decoder);
    BuildIndex();
}

void TVoicebank::ScanOtoIni(TScanState& s, const fs::path& dir, const std::string& relative, int depth) {
    TFileId id;
    if (!GetFileId(dir, id) || !s.Visited.insert(id).second) return;  // a link that loops back
    if (static_cast<long long>(s.Visited.size()) > ScanLimits.Folders) {
        s.Cut = s.Full = true;
        return;
    }
    ReadOtoIni(s, dir, relative);

    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path().filename().u8string() < b.path().filename().u8string();
              });
    for (const fs::directory_entry& entry : entries) {
        if (s.Full) return;
        if (entry.is_directory(ec) && depth >= ScanLimits.Depth) {
            s.Cut = true;
        } else if (entry.is_directory(ec)) {
            const std::string name = entry.path().filename().u8string();
            ScanOtoIni(s, entry.path(), relative.empty() ? name : relative + "\\" + name, depth + 1);
        }
        s.Ui.ProcessMessages();
    }
}

void TVoicebank::ReadOtoIni(TScanState& s, const fs::path& dir, const std::string& relative) {
    std::error_code ec;
    const fs::path oto = dir / "oto.ini";
    if (fs::is_regular_file(oto, ec)) {
        const std::string otoPath = oto.u8string();
        const TTextFile file = DecodeTextFile(otoPath, ReadFileBytes(otoPath), s.Decoder, s.Utf8);
        const std::string dirText = dir.u8string() + "\\";
        Genons.reserve(Genons.size() + file.Lines.size());
        for (const TTextLine& line : file.Lines) {
            TGenon g = ParseOtoLine(line, otoPath);
            g.FullPath = dirText + g.FileName;
            g.FileName = relative.empty() ? g.FileName : relative + "\\" + g.FileName;
            Genons.push_back(std::move(g));
        }
    }
}

void TVoicebank::LoadPrefixMap(const fs::path& dir, bool utf8, const TTextDecoder& Decoder) {
    const std::string path = (dir / "prefix.map").u8string();
    if (!FileExists(path)) return;
    const TTextFile file = DecodeTextFile(path, ReadFileBytes(path), Decoder, utf8);
    for (const TTextLine& line : file.Lines) {
        std::vector<std::string> parts;
        SplitByChars(line.Text, "\t", &parts);
        if (parts.size() < 2) continue;
        const int n = ParseNoteName(parts[0]);
        if (n < kFirstMappedNote || n > kLastMappedNote) continue;
        PreFixes[static_cast<std::size_t>(n)].Prefix = parts[1];
        if (parts.size() >= 3) PreFixes[static_cast<std::size_t>(n)].Suffix = parts[2];
    }
}

std::string_view TVoicebank::AliasOf(std::size_t Entry) const { return Genons[Entry].Alias; }

std::string_view TVoicebank::StemOf(std::size_t Entry) const { return WithoutExtension(Genons[Entry].FileName); }

void TVoicebank::BuildIndex() {
    ByAlias_.Build(Genons.size(), [this](std::size_t i) { return AliasOf(i); });
    ByStem_.Build(Genons.size(), [this](std::size_t i) { return StemOf(i); });
}

TGenon TVoicebank::FindGenon(const std::string& Alias) const {
    TGenon entry;
    const std::size_t byAlias = ByAlias_.Find(Alias, [this](std::size_t i) { return AliasOf(i); });
    if (byAlias != TFirstMatchIndex::NotFound) entry = Genons[byAlias];
    if (entry.Alias.empty()) {
        const std::size_t byStem = ByStem_.Find(Alias, [this](std::size_t i) { return StemOf(i); });
        if (byStem != TFirstMatchIndex::NotFound) {
            entry = Genons[byStem];
            entry.Alias = Alias;
        }
    }
    return entry;
}

TGenon TVoicebank::FindGenonForNote(const std::string& Lyric, int NoteNum) const {
    if (NoteNum >= kFirstMappedNote && NoteNum <= kLastMappedNote) {
        const TPreFix& p = PreFixes[static_cast<std::size_t>(NoteNum)];
        TGenon entry = FindGenon(p.Prefix + Lyric + p.Suffix);
        if (!entry.Alias.empty()) return entry;
    }
    return FindGenon(Lyric);
}

int ParseNoteName(const std::string& Name) {
    if (Name.size() < 2) return 0;
    const char letter = Name.front();
    const char last = Name.back();
    const int octave = (last >= '0' && last <= '9') ? last - '0' : -1;
    int n = octave * 12 + 12;
    if (Name.substr(1, Name.size() - 2) == "#") n += 1;
    switch (letter) {
        case 'D': n += 2; break;
        case 'E': n += 4; break;
        case 'F': n += 5; break;
        case 'G': n += 7; break;
        case 'A': n += 9; break;
        case 'B': n += 11; break;
        default: break;
    }
    return n;
}

}  // namespace sorvane
