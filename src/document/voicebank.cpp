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

// A voicebank may declare its text files UTF-8 in character.yaml.
bool DeclaresUtf8(const fs::path& voiceDir, const TTextDecoder& decoder) {
    const fs::path yaml = voiceDir / "character.yaml";
    if (!FileExists(yaml.u8string())) return false;
    const TTextFile file = DecodeTextFile(yaml.u8string(), ReadFileBytes(yaml.u8string()), decoder, true);
    for (std::size_t i = 0; i < file.LineCount(); ++i) {
        std::string l = AsciiLower(std::string(file.Text(i)));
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
    for (std::size_t i = name.size(); i-- > 0;) {
        const char c = name[i];
        if (c == '.') return name.substr(0, i);
        if (c == '\\' || c == '/' || c == ':') break;
    }
    return name;
}

// Entries keep 32-bit places in the names' block; no voicebank comes near.
constexpr std::size_t kMaxNames = 0xFFFFFFFFu;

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
    Entries_.clear();
    Names_.clear();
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
    ScanOtoIni(scan, root.u8string(), std::string(), 0);
    if (scan.Cut) {
        Ui.Warn("音源フォルダ \"" + VoiceDir + "\" の検索を途中で打ち切りました (深さ " +
                std::to_string(ScanLimits.Depth) + " まで、" + std::to_string(ScanLimits.Folders) +
                " フォルダまで)。それより先の oto.ini は読んでいません。");
    }
    LoadPrefixMap(root.u8string(), scan.Utf8, Decoder);
    BuildIndex();
}

void TVoicebank::ScanOtoIni(TScanState& s, const std::string& Dir, const std::string& relative, int depth) {
    const fs::path dir = fs::u8path(Dir);
    TFileId id;
    if (!GetFileId(dir, id) || !s.Visited.insert(id).second) return;  // a link that loops back
    if (static_cast<long long>(s.Visited.size()) > ScanLimits.Folders) {
        s.Cut = s.Full = true;
        return;
    }
    ReadOtoIni(s, Dir, relative);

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
            ScanOtoIni(s, entry.path().u8string(), relative.empty() ? name : relative + "\\" + name, depth + 1);
        }
        s.Ui.ProcessMessages();
    }
}

void TVoicebank::ReadOtoIni(TScanState& s, const std::string& Dir, const std::string& relative) {
    const fs::path dir = fs::u8path(Dir);
    std::error_code ec;
    const fs::path oto = dir / "oto.ini";
    if (!fs::is_regular_file(oto, ec)) return;
    const std::string otoPath = oto.u8string();
    const TTextFile file = DecodeTextFile(otoPath, ReadFileBytes(otoPath), s.Decoder, s.Utf8);
    for (std::size_t i = 0; i < file.LineCount(); ++i) {
        AddEntry(file.Text(i), static_cast<int>(i) + 1, otoPath, relative);
    }
}

// One oto.ini line: fields cut at every "=" and ",", numbered from 1; an empty
// field keeps its default; fields after the 7th are ignored. Every line, a
// blank one too, adds an entry.
void TVoicebank::AddEntry(std::string_view text, int number, const std::string& otoPath,
                          const std::string& relative) {
    static const char* const kNames[] = {"", "", "Offset", "Consonant", "Cutoff", "PreUtterance", "VoiceOverlap"};
    std::string_view names[2];
    TEntry e;
    std::size_t start = 0;
    for (std::size_t field = 0; field < 7 && start <= text.size(); ++field) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '=' && text[end] != ',') ++end;
        if (end > start) {
            const std::string_view f = text.substr(start, end - start);
            double value = 0;
            if (field < 2) {
                names[field] = f;
            } else if (!TryParseFloat(f, value)) {
                const std::string shown(f);
                throw ReadError(otoPath, number, kNames[field], shown,
                                "\"" + otoPath + "\" の " + std::to_string(number) + " 行目: " + kNames[field] +
                                    " の値 \"" + shown + "\" は数値として読めません。");
            } else if (field >= 5 && std::fabs(value) > kLongestTime) {
                // the two values notes take over
                const std::string shown(f);
                throw ReadError(otoPath, number, kNames[field], shown,
                                "\"" + otoPath + "\" の " + std::to_string(number) + " 行目: " + kNames[field] +
                                    " の値 \"" + shown + "\" は範囲外です。");
            } else if (field == 5) {
                e.PreUtterance = value;
            } else if (field == 6) {
                e.VoiceOverlap = value;
            }
        }
        start = end + 1;
    }
    if (Names_.size() + names[0].size() + names[1].size() + relative.size() + 1 >= kMaxNames) {
        throw ReadError(otoPath, number, std::string(), std::string(),
                        "\"" + otoPath + "\" の音源の設定が多すぎて読めません。");
    }
    e.AliasAt = static_cast<std::uint32_t>(Names_.size());
    Names_ += names[1];
    e.AliasSize = static_cast<std::uint32_t>(names[1].size());
    const std::size_t fileNameAt = Names_.size();
    if (!relative.empty()) {
        Names_ += relative;
        Names_ += '\\';
    }
    Names_ += names[0];
    const std::string_view fileName = std::string_view(Names_).substr(fileNameAt);
    e.FileNameSize = static_cast<std::uint32_t>(fileName.size());
    e.StemSize = static_cast<std::uint32_t>(WithoutExtension(fileName).size());
    Entries_.push_back(e);
}

void TVoicebank::LoadPrefixMap(const std::string& Dir, bool utf8, const TTextDecoder& Decoder) {
    const std::string path = (fs::u8path(Dir) / "prefix.map").u8string();
    if (!FileExists(path)) return;
    const TTextFile file = DecodeTextFile(path, ReadFileBytes(path), Decoder, utf8);
    std::vector<std::string_view> parts;
    for (std::size_t i = 0; i < file.LineCount(); ++i) {
        SplitByChars(file.Text(i), "\t", parts);
        if (parts.size() < 2) continue;
        const int n = ParseNoteName(std::string(parts[0]));
        if (n < kFirstMappedNote || n > kLastMappedNote) continue;
        PreFixes[static_cast<std::size_t>(n)].Prefix.assign(parts[1]);
        if (parts.size() >= 3) PreFixes[static_cast<std::size_t>(n)].Suffix.assign(parts[2]);
    }
}

std::string_view TVoicebank::AliasOf(std::size_t Entry) const {
    const TEntry& e = Entries_[Entry];
    return std::string_view(Names_).substr(e.AliasAt, e.AliasSize);
}

std::string_view TVoicebank::FileNameOf(std::size_t Entry) const {
    const TEntry& e = Entries_[Entry];
    return std::string_view(Names_).substr(std::size_t{e.AliasAt} + e.AliasSize, e.FileNameSize);
}

std::string_view TVoicebank::StemOf(std::size_t Entry) const { return FileNameOf(Entry).substr(0, Entries_[Entry].StemSize); }

void TVoicebank::BuildIndex() {
    Entries_.shrink_to_fit();
    Names_.shrink_to_fit();
    ByAlias_.Build(Entries_.size(), [this](std::size_t i) { return AliasOf(i); });
    ByStem_.Build(Entries_.size(), [this](std::size_t i) { return StemOf(i); });
}

TGenon TVoicebank::Genon(std::size_t Index) const {
    const TEntry& e = Entries_[Index];
    return TGenon{std::string(FileNameOf(Index)), std::string(AliasOf(Index)), e.PreUtterance, e.VoiceOverlap};
}

// The first entry of that alias; for an empty alias, or none, the first
// entry of that file name without extension, if any.
const TVoicebank::TEntry* TVoicebank::Find(std::string_view Alias) const {
    const std::size_t byAlias = ByAlias_.Find(Alias, [this](std::size_t i) { return AliasOf(i); });
    const TEntry* found = byAlias != TFirstMatchIndex::NotFound ? &Entries_[byAlias] : nullptr;
    if (found == nullptr || Alias.empty()) {
        const std::size_t byStem = ByStem_.Find(Alias, [this](std::size_t i) { return StemOf(i); });
        if (byStem != TFirstMatchIndex::NotFound) found = &Entries_[byStem];
    }
    return found;
}

TGenon TVoicebank::FindGenon(const std::string& Alias) const {
    const TEntry* e = Find(Alias);
    if (e == nullptr) return TGenon();
    // a match by alias has this alias, a match by file name takes it
    TGenon g = Genon(static_cast<std::size_t>(e - Entries_.data()));
    g.Alias = Alias;
    return g;
}

TGenon TVoicebank::FindGenonForNote(const std::string& Lyric, int NoteNum) const {
    if (NoteNum >= kFirstMappedNote && NoteNum <= kLastMappedNote) {
        const TPreFix& p = PreFixes[static_cast<std::size_t>(NoteNum)];
        TGenon entry = FindGenon(p.Prefix + Lyric + p.Suffix);
        if (!entry.Alias.empty()) return entry;
    }
    return FindGenon(Lyric);
}

TVoiceValues TVoicebank::Values(std::string_view Alias) const {
    const TEntry* e = Find(Alias);
    if (e == nullptr) return TVoiceValues();
    return TVoiceValues{!Alias.empty(), e->PreUtterance, e->VoiceOverlap};
}

TVoiceValues TVoicebank::ValuesForNote(std::string_view Lyric, int NoteNum) const {
    if (NoteNum >= kFirstMappedNote && NoteNum <= kLastMappedNote) {
        const TPreFix& p = PreFixes[static_cast<std::size_t>(NoteNum)];
        std::string alias;
        alias.reserve(p.Prefix.size() + Lyric.size() + p.Suffix.size());
        alias += p.Prefix;
        alias += Lyric;
        alias += p.Suffix;
        const TVoiceValues v = Values(alias);
        if (v.Found) return v;
    }
    return Values(Lyric);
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
