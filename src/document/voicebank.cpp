#include "document/voicebank.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <unordered_set>
#include <system_error>

#include "document/big_blocks.h"
#include "document/file_io.h"
#include "document/line_count.h"
#include "document/native_file.h"
#include "document/parallel_tasks.h"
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
// Text files keep 32-bit places too; the line by line read refuses larger ones.
constexpr std::size_t kMaxFileBytes = 0xFFFFFFFFu;
// From this size an oto.ini is mapped: its bytes come from the system's
// cache, where a fresh block of that size would fault in page by page.
constexpr std::size_t kMapOtoFrom = 64 * 1024;

const char* const kFieldNames[] = {"", "", "Offset", "Consonant", "Cutoff", "PreUtterance", "VoiceOverlap"};

bool EndsField(char c) { return c == '=' || c == ','; }
bool EndsLine(char c) { return c == '\r' || c == '\n'; }
bool EndsText(const char* p, const char* end) { return p == end || EndsLine(*p); }

// The first "=", ",", CR or LF from P on, or End; eight bytes at a time, as
// file names and aliases are most of a line.
const char* FieldEnd(const char* p, const char* end) {
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if ((BytesEqualBits(w, '=', ',') | BytesEqualBits(w, '\r', '\n')) != 0) break;
    }
    while (p < end && !EndsField(*p) && !EndsLine(*p)) ++p;
    return p;
}

// Past the short decimal at P (as ScanShortDecimal reads it) when one is
// there, else nullptr: the fields whose values are only checked.
const char* SkipShortDecimal(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* const whole = p;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) ++p;
    std::ptrdiff_t digits = p - whole;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10) ++p;
        digits += p - fraction;
    }
    return digits == 0 || digits > 15 ? nullptr : p;
}

// The bytes of a file read into a string of their own, which the view keeps:
// a small file, or one that could not be mapped.
TFileView ReadKept(const std::string& path) {
    auto bytes = std::make_shared<const std::string>(ReadFileBytes(path));
    const std::string_view view(*bytes);
    return TFileView{std::move(bytes), view};
}

// One oto.ini line as read, or the field that refuses it.
struct TOtoLine {
    std::string_view FileName;
    std::string_view Alias;
    double PreUtterance = 0;
    double VoiceOverlap = 0;
    int BadField = 0;    // 2..6 when a number is refused
    bool OutOfRange = false;  // else it is no number
    std::string_view BadValue;
};

// The oto.ini line at P, which ends at the first CR or LF or at End: fields
// cut at every "=" and ",", numbered from 1; an empty field keeps its
// default; fields after the 7th are ignored. Every number is checked, the
// ones notes do not take too. The usual short decimal is taken as the field
// is scanned; anything else goes through TryParseFloat, whose value the
// short form equals bit for bit. Gives the line's end, or nullptr for a
// refused line.
const char* ParseOtoLine(const char* p, const char* const end, TOtoLine& line) {
    for (int field = 0; field < 7; ++field) {
        const char* const start = p;
        if (field < 2) {
            p = FieldEnd(p, end);
            (field == 0 ? line.FileName : line.Alias) = std::string_view(start, static_cast<std::size_t>(p - start));
        } else {
            double value = 0;
            p = field < 5 ? SkipShortDecimal(start, end) : ScanShortDecimal(start, end, value);
            if (p == nullptr || !(EndsText(p, end) || EndsField(*p))) {
                p = FieldEnd(start, end);
                const std::string_view f(start, static_cast<std::size_t>(p - start));
                if (!f.empty() && !TryParseFloat(f, value)) {
                    line.BadField = field;
                    line.BadValue = f;
                    return nullptr;
                }
            }
            if (p > start && field >= 5) {
                if (std::fabs(value) > kLongestTime) {  // the two values notes take over
                    line.BadField = field;
                    line.OutOfRange = true;
                    line.BadValue = std::string_view(start, static_cast<std::size_t>(p - start));
                    return nullptr;
                }
                (field == 5 ? line.PreUtterance : line.VoiceOverlap) = value;
            }
        }
        if (EndsText(p, end)) return p;
        ++p;
    }
    return p + NextLineBreak(std::string_view(p, static_cast<std::size_t>(end - p)), 0);
}

bool ParseOtoLine(std::string_view text, TOtoLine& line) {
    return ParseOtoLine(text.data(), text.data() + text.size(), line) != nullptr;
}

// The file name without extension with the folder before it, hashed as one text.
std::size_t StemHash(std::string_view folder, std::string_view stem) {
    if (folder.empty()) return TFirstMatchIndex::HashOf(stem);
    char joined[256];
    if (folder.size() + stem.size() > sizeof joined) return TFirstMatchIndex::HashOf(std::string(folder) += stem);
    std::memcpy(joined, folder.data(), folder.size());
    std::memcpy(joined + folder.size(), stem.data(), stem.size());
    return TFirstMatchIndex::HashOf(std::string_view(joined, folder.size() + stem.size()));
}

// One line as the line by line read takes it: throws the fault that refuses
// it, else gives what its entry adds to a block of every entry's alias,
// folder and file name, which must stay below 4 GB.
std::size_t CheckLine(std::string_view text, int number, const std::string& otoPath, const std::string& relative,
                      std::size_t names, TOtoLine& line) {
    if (!ParseOtoLine(text, line)) {
        const char* const key = kFieldNames[line.BadField];
        const std::string shown(line.BadValue);
        throw ReadError(otoPath, number, key, shown,
                        "\"" + otoPath + "\" の " + std::to_string(number) + " 行目: " + key + " の値 \"" + shown +
                            (line.OutOfRange ? "\" は範囲外です。" : "\" は数値として読めません。"));
    }
    if (names + line.FileName.size() + line.Alias.size() + relative.size() + 1 >= kMaxNames) {
        throw ReadError(otoPath, number, std::string(), std::string(),
                        "\"" + otoPath + "\" の音源の設定が多すぎて読めません。");
    }
    return line.Alias.size() + (relative.empty() ? 0 : relative.size() + 1) + line.FileName.size();
}

}  // namespace

struct TVoicebank::TScanState {
    TScanState(bool utf8, const TTextDecoder& decoder, TUiServices& ui) : Utf8(utf8), Decoder(decoder), Ui(ui) {}
    bool Utf8;
    const TTextDecoder& Decoder;
    TUiServices& Ui;
    // Folders already scanned, by identity: one system call per folder,
    // where resolving canonical paths costs a call per level of every path.
    std::unordered_set<TFileId, TFileIdHash> Visited;
    bool Cut = false;   // folders were left out
    bool Full = false;  // as many folders as a scan takes: the scan stops
    std::vector<TOtoFile> Files;  // in reading order
    std::uintmax_t Bytes = 0;     // their sizes as listed
    bool Parallel = false;        // the bank is large enough for threads
    // By entry, for the index: worked out as the entries are placed, in a
    // block let go of with the load. A hash's lower 32 bits place a name in
    // any index a bank can have, and tell most names apart.
    std::unique_ptr<char[]> Scratch;
    std::uint32_t* AliasHashes = nullptr;
    std::uint32_t* StemHashes = nullptr;
    std::uint8_t* AliasParts = nullptr;  // the index's part, or kNoPart
    std::uint8_t* StemParts = nullptr;
    std::uint32_t* AliasSlots = nullptr;  // the indexes' room
    std::uint32_t* StemSlots = nullptr;
};

struct TVoicebank::TOtoFile {
    std::string Path;      // UTF-8
    std::string Relative;  // sub\deeper below VoiceDir; empty for VoiceDir itself
    std::uintmax_t Size = 0;  // as listed
};

// Whole lines of one file, parsed on their own into their place in the
// entry table; the lines are counted in the bytes before, so every piece
// knows its place before any is parsed.
struct TVoicebank::TPiece {
    std::size_t File = 0;
    std::size_t At = 0;
    std::size_t End = 0;  // in the file's bytes
    std::size_t Lines = 0;
    std::size_t EntriesAt = 0;
    bool Parsed = false;      // else the file is read again line by line
    bool OwnText = false;     // decoded: the entries lie in its own text, not in the file's
    std::size_t TextBytes = 0;
    std::size_t NamesBytes = 0;  // what CheckLine counts for its lines
};

void TVoicebank::Clear() {
    ByAlias_.Clear();
    ByStem_.Clear();
    Tables_.reset();
    Entries_ = nullptr;
    EntryCount_ = 0;
    Folders_.clear();
    FileBytes_.clear();
    Texts_.clear();
    LineFiles_.clear();
    PreFixes.fill(TPreFix{});
}

void TVoicebank::Load(const std::string& VoiceDir, const TTextDecoder& Decoder, TUiServices& Ui) {
    Clear();
    const fs::path root = NativePath(VoiceDir);
    std::error_code ec;
    if (VoiceDir.empty() || !fs::is_directory(root, ec)) return;
    TScanState scan(DeclaresUtf8(root, Decoder), Decoder, Ui);
    try {
        // The prefix.map is read on a thread of its own while the oto.ini
        // files are; its fault is thrown where it was read before: after
        // theirs and after the warning of a scan cut short.
        TTaskRound prefixMap(1, [&](std::size_t) { LoadPrefixMap(root.u8string(), scan.Utf8, Decoder); });
        ScanOtoIni(scan, root.u8string(), std::string(), 0);
        ReadOtoFiles(scan);
        if (scan.Cut) {
            Ui.Warn("音源フォルダ \"" + VoiceDir + "\" の検索を途中で打ち切りました (深さ " +
                    std::to_string(ScanLimits.Depth) + " まで、" + std::to_string(ScanLimits.Folders) +
                    " フォルダまで)。それより先の oto.ini は読んでいません。");
        }
        prefixMap.Finish();
    } catch (...) {
        // As a load that stops before the index and the prefix.map leaves
        // them: the entries read so far, and lookups that find none.
        ByAlias_.Clear();
        ByStem_.Clear();
        PreFixes.fill(TPreFix{});
        throw;
    }
    BuildIndex(scan);
}

void TVoicebank::ScanOtoIni(TScanState& s, const std::string& Dir, const std::string& relative, int depth) {
    const fs::path dir = fs::u8path(Dir);
    TFileId id;
    if (!GetFileId(dir, id) || !s.Visited.insert(id).second) return;  // a link that loops back
    if (static_cast<long long>(s.Visited.size()) > ScanLimits.Folders) {
        s.Cut = s.Full = true;
        return;
    }
    std::error_code ec;
    const fs::path oto = dir / "oto.ini";
    if (fs::is_regular_file(oto, ec)) {
        const std::uintmax_t size = fs::file_size(oto, ec);
        s.Files.push_back({oto.u8string(), relative, ec ? 0 : size});
        s.Bytes += s.Files.back().Size;
    }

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

// Every file is read, its encoding settled, and it is cut into pieces at
// line ends whose lines are counted, one file a task (an LF is never part of
// a Shift_JIS or UTF-8 character, and each piece converts as it would within
// its file). Then the pieces are parsed, one a task, each straight into its
// place, so entries, first matches and the index are those of one pass
// through the files. Entries point into the files' bytes or the decoded
// pieces, which the bank keeps. A file with any fault is read again, line by
// line, in its turn: the fault named is the first in reading order.
void TVoicebank::ReadOtoFiles(TScanState& s) {
    struct TFileBytes {
        std::size_t Skip = 0;  // a byte-order mark
        bool ShiftJis = false;
        bool Read = false;
        std::vector<TPiece> Cut;
        std::size_t FirstPiece = 0;
        std::size_t PieceCount = 0;
        std::atomic<bool> BytesHeld{false};  // entries lie in them
        std::atomic<std::size_t> Unparsed{0};  // its last piece parsed lets go of its bytes, unless held
    };
    const std::size_t pieceBytes = std::max<std::size_t>(PieceBytes, 1);
    s.Parallel = TaskThreads() > 1 && s.Bytes >= 2 * pieceBytes;
    const auto run = [&s](std::size_t count, const TTask& task) {
        if (s.Parallel) {
            RunTasks(count, task);
        } else {
            for (std::size_t i = 0; i < count; ++i) task(i);
        }
    };

    Folders_.reserve(s.Files.size());
    for (const TOtoFile& oto : s.Files) Folders_.push_back(oto.Relative.empty() ? std::string() : oto.Relative + "\\");
    std::vector<TFileBytes> files(s.Files.size());
    FileBytes_.resize(files.size());
    // A mapping takes the process's memory map for itself, so that mappings
    // made on several threads at once wait for each other: the large files
    // are mapped here, one after the other, and the round reads the rest.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (s.Files[i].Size >= kMapOtoFrom) MapFileBytes(fs::u8path(s.Files[i].Path), kMapOtoFrom, FileBytes_[i]);
    }
    run(files.size(), [&](std::size_t i) {
        TFileBytes& f = files[i];
        try {
            if (FileBytes_[i].Keeper == nullptr) FileBytes_[i] = ReadKept(s.Files[i].Path);
        } catch (...) {
            return;  // read again in its turn, which names the fault
        }
        const std::string_view bytes = FileBytes_[i].Bytes;
        if (bytes.size() >= kMaxFileBytes) return;
        std::string_view raw(bytes);
        const bool bom = StartsWithUtf8Bom(raw);
        f.Skip = bom ? 3 : 0;
        raw.remove_prefix(f.Skip);
        f.ShiftJis = !IsUtf8Text(raw, HasNonAscii(raw), bom, s.Utf8);
        for (std::size_t at = f.Skip; at < bytes.size();) {
            const std::size_t lf = bytes.find('\n', std::min(at + pieceBytes, bytes.size()) - 1);
            TPiece piece;
            piece.File = i;
            piece.At = at;
            piece.End = lf == std::string::npos ? bytes.size() : lf + 1;
            piece.Lines = CountLines(std::string_view(bytes).substr(at, piece.End - at));
            f.Cut.push_back(piece);
            at = piece.End;
        }
        f.Read = true;
    });
    s.Ui.ProcessMessages();

    std::vector<TPiece> pieces;
    std::size_t entries = 0;
    for (TFileBytes& f : files) {
        f.FirstPiece = pieces.size();
        f.PieceCount = f.Cut.size();
        f.Unparsed = f.Cut.size();
        for (TPiece& piece : f.Cut) {
            piece.EntriesAt = entries;
            entries += piece.Lines;
            pieces.push_back(piece);
        }
        std::vector<TPiece>().swap(f.Cut);
    }
    TakeTables(s, entries);
    Texts_.resize(pieces.size());  // no entry points into a text yet
    run(pieces.size(), [&](std::size_t k) {
        TPiece& piece = pieces[k];
        TFileBytes& f = files[piece.File];
        const std::string_view bytes = FileBytes_[piece.File].Bytes.substr(piece.At, piece.End - piece.At);
        ParsePiece(s, piece, bytes, f.ShiftJis, Texts_[k]);
        if (!piece.OwnText) f.BytesHeld = true;
        // at once, not beside the index: the note sections may be filling memory meanwhile
        if (--f.Unparsed == 0 && !f.BytesHeld) FileBytes_[piece.File] = TFileView();
    });
    s.Ui.ProcessMessages();

    // In reading order: the first file with a fault is read again by lines,
    // which throws the fault; near the limits only that read knows the line
    // at fault. Should it find none, the files changed since they were read:
    // the whole bank is read again by lines, as it is now.
    std::size_t names = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TFileBytes& f = files[i];
        std::size_t text = 0;
        std::size_t fileNames = 0;
        bool parsed = f.Read;
        for (std::size_t k = f.FirstPiece; k < f.FirstPiece + f.PieceCount; ++k) {
            parsed = parsed && pieces[k].Parsed;
            text += pieces[k].TextBytes;
            fileNames += pieces[k].NamesBytes;
        }
        if (!parsed || text >= kMaxFileBytes || names + fileNames + 1 >= kMaxNames) {
            ThrowFirstFault(s, s.Files[i], names);
            ReadOtoFilesByLines(s);
            return;
        }
        names += fileNames;
    }
}

void TVoicebank::ParsePiece(TScanState& s, TPiece& piece, std::string_view bytes, bool shiftJis,
                            std::string& decoded) {
    std::string_view text = bytes;
    try {
        if (shiftJis && HasNonAscii(bytes)) {
            decoded = s.Decoder.Cp932ToUtf8(bytes);
            text = decoded;
            piece.OwnText = true;
        }
        piece.TextBytes = text.size();
        const auto folder = static_cast<std::uint32_t>(piece.File);
        const std::size_t folderBytes = Folders_[folder].size();
        std::size_t placed = 0;
        std::string_view stemBefore;
        const char* const end = text.data() + text.size();
        for (const char* p = text.data(); p < end;) {
            if (placed == piece.Lines) return;  // not the lines counted: read again
            TOtoLine line;
            const char* const lineEnd = ParseOtoLine(p, end, line);
            if (lineEnd == nullptr) return;
            // Banks list a recording's aliases one after another.
            const std::string_view stem = WithoutExtension(line.FileName);
            PlaceEntry(s, piece.EntriesAt + placed, line.FileName, line.Alias, folder, line.PreUtterance,
                       line.VoiceOverlap, placed > 0 && stem == stemBefore);
            ++placed;
            stemBefore = stem;
            piece.NamesBytes += line.Alias.size() + folderBytes + line.FileName.size();
            p = lineEnd + 1;
            if (lineEnd < end && *lineEnd == '\r' && p < end && *p == '\n') ++p;
        }
        piece.Parsed = placed == piece.Lines;
    } catch (...) {
        piece.Parsed = false;  // not Shift_JIS, or out of memory: the line by line read says which
    }
}

void TVoicebank::ThrowFirstFault(const TScanState& s, const TOtoFile& oto, std::size_t names) {
    const TTextFile file = DecodeTextFile(oto.Path, ReadFileBytes(oto.Path), s.Decoder, s.Utf8);
    for (std::size_t i = 0; i < file.LineCount(); ++i) {
        TOtoLine line;
        names += CheckLine(file.Text(i), static_cast<int>(i) + 1, oto.Path, oto.Relative, names, line);
    }
}

void TVoicebank::ReadOtoFilesByLines(TScanState& s) {
    FileBytes_.clear();
    Texts_.clear();
    LineFiles_.clear();
    std::size_t names = 0;
    std::size_t entries = 0;
    for (const TOtoFile& oto : s.Files) {
        LineFiles_.push_back(DecodeTextFile(oto.Path, ReadFileBytes(oto.Path), s.Decoder, s.Utf8));
        const TTextFile& file = LineFiles_.back();
        for (std::size_t i = 0; i < file.LineCount(); ++i) {
            TOtoLine line;
            names += CheckLine(file.Text(i), static_cast<int>(i) + 1, oto.Path, oto.Relative, names, line);
        }
        entries += file.LineCount();
    }
    TakeTables(s, entries);
    std::size_t at = 0;
    for (std::size_t f = 0; f < LineFiles_.size(); ++f) {
        for (std::size_t i = 0; i < LineFiles_[f].LineCount(); ++i) {
            TOtoLine line;
            ParseOtoLine(LineFiles_[f].Text(i), line);
            PlaceEntry(s, at++, line.FileName, line.Alias, static_cast<std::uint32_t>(f), line.PreUtterance,
                       line.VoiceOverlap, false);
        }
    }
}

// The entry table and what the index takes of every entry, left unset for
// the pieces to fill, and the indexes sized: the pieces place entries in
// their parts.
void TVoicebank::TakeTables(TScanState& s, std::size_t entries) {
    ByAlias_.Clear();
    ByStem_.Clear();
    Tables_.reset();
    s.Scratch.reset();
    // under 128 bytes an entry, its slots (at most four a name) counted in
    if (entries > SIZE_MAX / 128) throw std::bad_alloc();
    const std::size_t slots = TFirstMatchIndex::SlotsFor(entries);
    const std::size_t slotsAt = entries * sizeof(TEntry);  // a multiple of 8
    const std::size_t bytes = slotsAt + 2 * slots * sizeof(std::uint32_t);
    Tables_ = std::unique_ptr<void, TBigBlockGiver>(TakeBigBlock(bytes), TBigBlockGiver{bytes});
    char* const block = static_cast<char*>(Tables_.get());
    Entries_ = reinterpret_cast<TEntry*>(block);
    std::uninitialized_default_construct_n(Entries_, entries);
    EntryCount_ = entries;
    s.AliasSlots = reinterpret_cast<std::uint32_t*>(block + slotsAt);
    s.StemSlots = s.AliasSlots + slots;
    s.Scratch.reset(new char[entries * (2 * sizeof(std::uint32_t) + 2)]);
    s.AliasHashes = reinterpret_cast<std::uint32_t*>(s.Scratch.get());
    s.StemHashes = s.AliasHashes + entries;
    s.AliasParts = reinterpret_cast<std::uint8_t*>(s.StemHashes + entries);
    s.StemParts = s.AliasParts + entries;
    const std::size_t mostParts = s.Parallel ? TaskThreads() : 1;
    ByAlias_.Prepare(entries, mostParts, s.AliasSlots);
    ByStem_.Prepare(entries, mostParts, s.StemSlots);
}

void TBigBlockGiver::operator()(void* Block) const noexcept { GiveBigBlock(Block, Bytes); }

// The entry, and its hashes and parts for the index, which the pieces work
// out on their threads. An entry of the stem before it is left out of the
// stem index, which finds the earlier one.
void TVoicebank::PlaceEntry(TScanState& s, std::size_t at, std::string_view fileName, std::string_view alias,
                            std::uint32_t folder, double preUtterance, double voiceOverlap, bool stemAsBefore) {
    TEntry& e = Entries_[at];
    e.FileName = fileName.data();
    e.FileNameSize = static_cast<std::uint32_t>(fileName.size());
    e.AliasSize = static_cast<std::uint32_t>(alias.size());
    const std::string_view stem = WithoutExtension(fileName);
    e.StemSize = static_cast<std::uint32_t>(stem.size());
    e.Folder = folder;
    e.PreUtterance = preUtterance;
    e.VoiceOverlap = voiceOverlap;
    s.AliasHashes[at] = static_cast<std::uint32_t>(TFirstMatchIndex::HashOf(alias));
    s.AliasParts[at] = ByAlias_.PartOf(s.AliasHashes[at]);
    if (stemAsBefore) {
        s.StemParts[at] = TFirstMatchIndex::kNoPart;  // its hash is never asked for
    } else {
        s.StemHashes[at] = static_cast<std::uint32_t>(StemHash(Folders_[folder], stem));
        s.StemParts[at] = ByStem_.PartOf(s.StemHashes[at]);
    }
}
void TVoicebank::LoadPrefixMap(const std::string& Dir, bool utf8, const TTextDecoder& Decoder) {
    const std::string path = (fs::u8path(Dir) / "prefix.map").u8string();
    if (!FileExists(path)) return;
    // in one piece: a task need not start a round of its own
    const TTextFile file = DecodeTextFile(path, ReadKept(path), Decoder, utf8, SIZE_MAX);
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
    if (e.AliasSize == 0) return std::string_view();
    return std::string_view(e.FileName + e.FileNameSize + 1, e.AliasSize);
}

std::string_view TVoicebank::FileNameOf(std::size_t Entry) const {
    const TEntry& e = Entries_[Entry];
    return std::string_view(e.FileName, e.FileNameSize);
}

std::string_view TVoicebank::StemOf(std::size_t Entry) const {
    const TEntry& e = Entries_[Entry];
    return std::string_view(e.FileName, e.StemSize);
}

bool TVoicebank::IsStemOf(std::size_t Entry, std::string_view Name) const {
    const std::string& folder = Folders_[Entries_[Entry].Folder];
    const std::string_view stem = StemOf(Entry);
    return Name.size() == folder.size() + stem.size() && Name.compare(0, folder.size(), folder) == 0 &&
           Name.substr(folder.size()) == stem;
}

bool TVoicebank::SameStem(std::size_t A, std::size_t B) const {
    if (Entries_[A].Folder == Entries_[B].Folder) return StemOf(A) == StemOf(B);
    return IsStemOf(B, Folders_[Entries_[A].Folder] + std::string(StemOf(A)));
}

// The two indexes are built side by side from the hashes of the pieces, each
// in parts that fill on their own. A part that its names overflow (names
// that crowd into it) leaves its index to be built whole on this thread.
void TVoicebank::BuildIndex(TScanState& s) {
    const auto sameAlias = [this](std::size_t a, std::size_t b) { return AliasOf(a) == AliasOf(b); };
    const auto aliasHash = [&s](std::size_t i) { return s.AliasHashes[i]; };
    const auto sameStem = [this](std::size_t a, std::size_t b) { return SameStem(a, b); };
    const auto stemHash = [&s](std::size_t i) { return s.StemHashes[i]; };
    const std::size_t aliasParts = ByAlias_.Parts();
    const std::size_t parts = aliasParts + ByStem_.Parts();
    std::atomic<bool> aliasOverflowed{false};
    std::atomic<bool> stemOverflowed{false};
    const TTask build = [&](std::size_t k) {
        if (k < aliasParts) {
            if (!ByAlias_.BuildPart(k, EntryCount_, s.AliasParts, sameAlias, aliasHash)) aliasOverflowed = true;
        } else if (!ByStem_.BuildPart(k - aliasParts, EntryCount_, s.StemParts, sameStem, stemHash)) {
            stemOverflowed = true;
        }
    };
    if (s.Parallel) {
        RunTasks(parts, build);
    } else {
        for (std::size_t k = 0; k < parts; ++k) build(k);
    }
    // Whole, in the same slots, the index files every entry that has a part.
    const auto whole = [this](TFirstMatchIndex& index, std::uint8_t* partAt, std::uint32_t* room) {
        for (std::size_t i = 0; i < EntryCount_; ++i) {
            if (partAt[i] != TFirstMatchIndex::kNoPart) partAt[i] = 0;
        }
        index.Prepare(EntryCount_, 1, room);
    };
    if (aliasOverflowed) {
        whole(ByAlias_, s.AliasParts, s.AliasSlots);
        ByAlias_.BuildPart(0, EntryCount_, s.AliasParts, sameAlias, aliasHash);
    }
    if (stemOverflowed) {
        whole(ByStem_, s.StemParts, s.StemSlots);
        ByStem_.BuildPart(0, EntryCount_, s.StemParts, sameStem, stemHash);
    }
}

TGenon TVoicebank::Genon(std::size_t Index) const {
    const TEntry& e = Entries_[Index];
    return TGenon{Folders_[e.Folder] + std::string(FileNameOf(Index)), std::string(AliasOf(Index)), e.PreUtterance,
                  e.VoiceOverlap};
}

// The first entry of that alias; for an empty alias, or none, the first
// entry of that file name without extension, if any.
const TVoicebank::TEntry* TVoicebank::Find(std::string_view Alias) const {
    const std::size_t byAlias =
        ByAlias_.Find(Alias, [this](std::size_t i, std::string_view name) { return AliasOf(i) == name; });
    const TEntry* found = byAlias != TFirstMatchIndex::NotFound ? &Entries_[byAlias] : nullptr;
    if (found == nullptr || Alias.empty()) {
        const std::size_t byStem =
            ByStem_.Find(Alias, [this](std::size_t i, std::string_view name) { return IsStemOf(i, name); });
        if (byStem != TFirstMatchIndex::NotFound) found = &Entries_[byStem];
    }
    return found;
}

TGenon TVoicebank::FindGenon(const std::string& Alias) const {
    const TEntry* e = Find(Alias);
    if (e == nullptr) return TGenon();
    // a match by alias has this alias, a match by file name takes it
    TGenon g = Genon(static_cast<std::size_t>(e - Entries_));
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
