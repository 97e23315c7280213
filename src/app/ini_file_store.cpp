#include "app/ini_file_store.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "document/stringtools.h"
#include "document/file_io.h"
#include "document/native_file.h"
#include "document/read_error.h"
#include "document/text_decoder.h"

namespace sorvane {

namespace {

std::string Trim(const std::string& Text) { return std::string(TrimBlanks(Text)); }

bool IsKeptVerbatim(const std::string& Trimmed) {
    return Trimmed.empty() || Trimmed[0] == ';' || Trimmed[0] == '#';
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// "Name = Value" is written with blanks on both sides by hand: those after the
// "=" are layout, as those before it are. Without a blank before the "=", the
// value is everything after it.
std::size_t ValueStart(const std::string& Line, std::size_t Eq) {
    std::size_t at = Eq + 1;
    if (Eq == 0 || !IsBlank(Line[Eq - 1])) return at;
    while (at < Line.size() && IsBlank(Line[at])) ++at;
    return at;
}


}  // namespace

TIniFileStore::TIniFileStore(std::string Path)
    : Path_(std::move(Path)), Open_(false), Dirty_(false), CrLf_(false), Bom_(false), ReadOnly_(false), Preamble_(), Sections_() {}

TIniFileStore::~TIniFileStore() = default;

void TIniFileStore::Open() {
    if (Open_) throw std::logic_error("settings file opened twice: " + Path_);
    Preamble_.clear();
    Sections_.clear();
    SectionAt_.clear();
    Dirty_ = false;
    CrLf_ = false;
    Bom_ = false;
    // A device or a pipe would hang the read or be replaced by the write.
    if (IsSpecialFile(Path_))
        throw ReadError(Path_, 0, std::string(), std::string(),
                        "設定ファイル \"" + Path_ + "\" は通常のファイルではありません。");
    TakeLock();
    try {
        if (FileExists(Path_)) Parse(ReadFileBytes(Path_));
    } catch (...) {
        Lock_.reset();
        throw;
    }
    Open_ = true;
}

// The lock lives beside the file that links lead to, so every path to one
// store takes the same lock; a writer makes its folder first. Every write
// replaces the whole file at once, so on POSIX a reader sees one whole
// version without any lock; on Windows the replacement fails while a reader
// has the file open, so a reader takes the lock too, shared, once a writer
// has made the lock file.
void TIniFileStore::TakeLock() {
    const std::string real = LinkTarget(Path_);
    if (!ReadOnly_) {
        std::error_code ignored;
        const std::filesystem::path folder = std::filesystem::u8path(real).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }
    Lock_ = std::make_unique<TFileLock>(std::filesystem::u8path(real + ".lock"),
                                        ReadOnly_ ? TLockUse::Reading : TLockUse::Writing);
}

void TIniFileStore::Close() {
    if (!Open_) return;
    Open_ = false;
    const std::unique_ptr<TFileLock> lock = std::move(Lock_);  // let go when Close returns or throws
    if (!Dirty_) return;
    Dirty_ = false;
    const std::filesystem::path folder = std::filesystem::u8path(Path_).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) throw WriteError("設定ファイルのフォルダ \"" + folder.u8string() + "\" を作れません: " + ec.message());
    ReplaceFileAtomically(Path_, Serialize());
}

void TIniFileStore::Discard() {
    Dirty_ = false;
    Sections_.clear();
    SectionAt_.clear();
    Preamble_.clear();
}

void TIniFileStore::Parse(const std::string& Bytes) {
    std::string text = Bytes;
    Bom_ = StartsWithUtf8Bom(text);
    if (Bom_) text.erase(0, 3);
    auto fail = [&](int Line, const std::string& What) { ThrowUnreadable(Line, What); };
    if (!IsValidUtf8(text)) fail(0, "UTF-8 ではありません。");

    std::size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            CrLf_ = true;
        }
        const std::string trimmed = Trim(line);
        if (IsKeptVerbatim(trimmed)) {
            if (Sections_.empty()) Preamble_.push_back(line);
            else Sections_.back().Lines.push_back({false, std::string(), line, std::string()});
        } else if (trimmed.front() == '[') {
            if (trimmed.back() != ']' || trimmed.size() < 3) fail(number, "\"" + line + "\"");
            const std::string name = trimmed.substr(1, trimmed.size() - 2);
            if (FindSection(name)) fail(number, "セクション [" + name + "] が二度あります。");
            AddSection(name, false);
        } else {
            AddValueLine(number, line);
        }
    }
}

void TIniFileStore::ThrowUnreadable(int Line, const std::string& What) const {
    throw ReadError(Path_, Line, std::string(), std::string(),
                    "設定ファイル \"" + Path_ + "\" の " + std::to_string(Line) + " 行目を読めません: " + What);
}

void TIniFileStore::AddValueLine(int Number, const std::string& Line) {
    auto fail = [&](const std::string& What) { ThrowUnreadable(Number, What); };
    const std::size_t eq = Line.find('=');
    if (eq == std::string::npos) fail("\"" + Line + "\"");
    if (Sections_.empty()) fail("セクションの前に値があります。");
    const std::string name = Trim(Line.substr(0, eq));
    if (name.empty()) fail("\"" + Line + "\"");
    TSection& section = Sections_.back();
    if (!section.ValueAt.emplace(name, section.Lines.size()).second) fail(name + " が二度あります。");
    const std::size_t at = ValueStart(Line, eq);
    section.Lines.push_back({true, name, Line.substr(at), Line.substr(0, at)});
}

// The line's own layout, unless its blanks after the "=" would swallow the
// blanks a value begins with when it is read back.
std::string TIniFileStore::ValueLine(const TLine& Line) {
    const std::size_t eq = Line.Lead.find('=');
    const bool spaced = eq != std::string::npos && eq > 0 && IsBlank(Line.Lead[eq - 1]);
    const bool keepsLayout = !Line.Lead.empty() && !(spaced && !Line.Value.empty() && IsBlank(Line.Value[0]));
    return (keepsLayout ? Line.Lead : Line.Name + "=") + Line.Value;
}

std::string TIniFileStore::Serialize() const {
    const char* newline = CrLf_ ? "\r\n" : "\n";
    std::string out = Bom_ ? "\xEF\xBB\xBF" : "";
    bool blankBefore = true;  // the last line written was blank, or there is none
    auto put = [&](const std::string& Line) {
        out += Line + newline;
        blankBefore = Trim(Line).empty();
    };
    for (const std::string& line : Preamble_) put(line);
    for (const TSection& s : Sections_) {
        if (s.Erased) continue;
        if (s.Added && !blankBefore) put(std::string());
        put("[" + s.Name + "]");
        for (const TLine& l : s.Lines) put(l.IsValue ? ValueLine(l) : l.Value);
    }
    return out;
}

void TIniFileStore::CheckOpen() const {
    if (!Open_) throw std::logic_error("settings file used while closed: " + Path_);
}

void TIniFileStore::CheckWritable() const {
    CheckOpen();
    if (ReadOnly_) throw std::logic_error("read-only settings file written: " + Path_);
}

TIniFileStore::TSection* TIniFileStore::FindSection(const std::string& Section) {
    const auto at = SectionAt_.find(Section);
    return at == SectionAt_.end() ? nullptr : &Sections_[at->second];
}

TIniFileStore::TSection& TIniFileStore::AddSection(const std::string& Section, bool Added) {
    SectionAt_[Section] = Sections_.size();
    Sections_.push_back({Section, {}, Added, false, {}});
    return Sections_.back();
}

const TIniFileStore::TLine* TIniFileStore::FindValue(const std::string& Section, const std::string& Name) {
    CheckOpen();
    const TSection* s = FindSection(Section);
    if (!s) return nullptr;
    const auto at = s->ValueAt.find(Name);
    return at == s->ValueAt.end() ? nullptr : &s->Lines[at->second];
}

bool TIniFileStore::SectionExists(const std::string& Section) {
    CheckOpen();
    const TSection* s = FindSection(Section);
    return s && !s->ValueAt.empty();
}

void TIniFileStore::EraseSection(const std::string& Section) {
    CheckWritable();
    const auto at = SectionAt_.find(Section);
    if (at == SectionAt_.end()) return;
    Sections_[at->second].Erased = true;
    SectionAt_.erase(at);
    Dirty_ = true;
}

std::string TIniFileStore::ReadString(const std::string& Section, const std::string& Name,
                                      const std::string& Default) {
    const TLine* l = FindValue(Section, Name);
    return l ? l->Value : Default;
}

int TIniFileStore::ReadInteger(const std::string& Section, const std::string& Name, int Default) {
    const TLine* l = FindValue(Section, Name);
    return l ? TextToIntDef(l->Value, Default) : Default;
}

void TIniFileStore::WriteString(const std::string& Section, const std::string& Name, const std::string& Value) {
    CheckWritable();
    auto refuse = [&](const std::string& What) {
        throw std::runtime_error("設定 \"" + Section + "\" の " + Name + " を保存できません: " + What);
    };
    if (Section.empty() || HoldsLineBreakOrNul(Section) || Section.find(']') != std::string::npos ||
        !IsValidUtf8(Section))
        refuse("セクション名が使えません。");
    if (Name.empty() || Name != Trim(Name) || HoldsLineBreakOrNul(Name) || Name.find('=') != std::string::npos ||
        Name[0] == '[' || IsKeptVerbatim(Name) || !IsValidUtf8(Name))
        refuse("値の名前が使えません。");
    if (HoldsLineBreakOrNul(Value) || !IsValidUtf8(Value)) refuse("改行や UTF-8 でない文字は保存できません。");

    TSection* s = FindSection(Section);
    if (!s) s = &AddSection(Section, true);
    Dirty_ = true;
    const auto known = s->ValueAt.find(Name);
    if (known != s->ValueAt.end()) {
        s->Lines[known->second].Value = Value;
        return;
    }
    // New values go after the section's last value, before trailing blank
    // lines; so no value moves, and their places stay as indexed.
    auto at = s->Lines.end();
    while (at != s->Lines.begin() && !(at - 1)->IsValue) --at;
    if (at == s->Lines.begin()) at = s->Lines.end();
    s->ValueAt[Name] = static_cast<std::size_t>(at - s->Lines.begin());
    s->Lines.insert(at, {true, Name, Value, std::string()});
}

void TIniFileStore::WriteInteger(const std::string& Section, const std::string& Name, int Value) {
    WriteString(Section, Name, std::to_string(Value));
}

}  // namespace sorvane
