#include "app/ini_file_store.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "document/stringtools.h"
#include "document/file_io.h"
#include "document/read_error.h"
#include "document/text_decoder.h"

namespace sorvane {

namespace {

std::string Trim(const std::string& Text) {
    const std::size_t first = Text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::size_t last = Text.find_last_not_of(" \t");
    return Text.substr(first, last - first + 1);
}

bool IsKeptVerbatim(const std::string& Trimmed) {
    return Trimmed.empty() || Trimmed[0] == ';' || Trimmed[0] == '#';
}

// A line break or a NUL would split or cut the line on the next read.
bool HasLineBreak(const std::string& Text) { return Text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

}  // namespace

TIniFileStore::TIniFileStore(std::string Path)
    : Path_(std::move(Path)), Open_(false), Dirty_(false), CrLf_(false), Preamble_(), Sections_() {}

void TIniFileStore::Open() {
    if (Open_) throw std::logic_error("settings file opened twice: " + Path_);
    Preamble_.clear();
    Sections_.clear();
    Dirty_ = false;
    CrLf_ = false;
    // A device or a pipe would hang the read or be replaced by the write.
    if (IsSpecialFile(Path_))
        throw ReadError(Path_, 0, std::string(), std::string(),
                        "設定ファイル \"" + Path_ + "\" は通常のファイルではありません。");
    if (FileExists(Path_)) Parse(ReadFileBytes(Path_));
    Open_ = true;
}

void TIniFileStore::Close() {
    if (!Open_) return;
    Open_ = false;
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
    Preamble_.clear();
}

void TIniFileStore::Parse(const std::string& Bytes) {
    std::string text = Bytes;
    if (StartsWithUtf8Bom(text)) text.erase(0, 3);
    auto fail = [&](int Line, const std::string& What) {
        throw ReadError(Path_, Line, std::string(), std::string(),
                        "設定ファイル \"" + Path_ + "\" の " + std::to_string(Line) + " 行目を読めません: " + What);
    };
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
            else Sections_.back().Lines.push_back({false, std::string(), line});
        } else if (trimmed.front() == '[') {
            if (trimmed.back() != ']' || trimmed.size() < 3) fail(number, "\"" + line + "\"");
            const std::string name = trimmed.substr(1, trimmed.size() - 2);
            if (FindSection(name)) fail(number, "セクション [" + name + "] が二度あります。");
            Sections_.push_back({name, {}, false});
        } else {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) fail(number, "\"" + line + "\"");
            if (Sections_.empty()) fail(number, "セクションの前に値があります。");
            const std::string name = Trim(line.substr(0, eq));
            if (name.empty()) fail(number, "\"" + line + "\"");
            for (const TLine& l : Sections_.back().Lines)
                if (l.IsValue && l.Name == name) fail(number, name + " が二度あります。");
            Sections_.back().Lines.push_back({true, name, line.substr(eq + 1)});
        }
    }
}

std::string TIniFileStore::Serialize() const {
    const char* newline = CrLf_ ? "\r\n" : "\n";
    std::string out;
    bool blankBefore = true;  // the last line written was blank, or there is none
    auto put = [&](const std::string& Line) {
        out += Line + newline;
        blankBefore = Trim(Line).empty();
    };
    for (const std::string& line : Preamble_) put(line);
    for (const TSection& s : Sections_) {
        if (s.Added && !blankBefore) put(std::string());
        put("[" + s.Name + "]");
        for (const TLine& l : s.Lines) put(l.IsValue ? l.Name + "=" + l.Value : l.Value);
    }
    return out;
}

void TIniFileStore::CheckOpen() const {
    if (!Open_) throw std::logic_error("settings file used while closed: " + Path_);
}

TIniFileStore::TSection* TIniFileStore::FindSection(const std::string& Section) {
    for (TSection& s : Sections_)
        if (s.Name == Section) return &s;
    return nullptr;
}

const TIniFileStore::TLine* TIniFileStore::FindValue(const std::string& Section, const std::string& Name) {
    CheckOpen();
    const TSection* s = FindSection(Section);
    if (!s) return nullptr;
    for (const TLine& l : s->Lines)
        if (l.IsValue && l.Name == Name) return &l;
    return nullptr;
}

bool TIniFileStore::SectionExists(const std::string& Section) {
    CheckOpen();
    const TSection* s = FindSection(Section);
    if (!s) return false;
    for (const TLine& l : s->Lines)
        if (l.IsValue) return true;
    return false;
}

void TIniFileStore::EraseSection(const std::string& Section) {
    CheckOpen();
    for (auto s = Sections_.begin(); s != Sections_.end(); ++s) {
        if (s->Name != Section) continue;
        Sections_.erase(s);
        Dirty_ = true;
        return;
    }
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
    CheckOpen();
    auto refuse = [&](const std::string& What) {
        throw std::runtime_error("設定 \"" + Section + "\" の " + Name + " を保存できません: " + What);
    };
    if (Section.empty() || HasLineBreak(Section) || Section.find(']') != std::string::npos ||
        !IsValidUtf8(Section))
        refuse("セクション名が使えません。");
    if (Name.empty() || Name != Trim(Name) || HasLineBreak(Name) || Name.find('=') != std::string::npos ||
        Name[0] == '[' || IsKeptVerbatim(Name) || !IsValidUtf8(Name))
        refuse("値の名前が使えません。");
    if (HasLineBreak(Value) || !IsValidUtf8(Value)) refuse("改行や UTF-8 でない文字は保存できません。");

    TSection* s = FindSection(Section);
    if (!s) {
        Sections_.push_back({Section, {}, true});
        s = &Sections_.back();
    }
    Dirty_ = true;
    for (TLine& l : s->Lines) {
        if (l.IsValue && l.Name == Name) {
            l.Value = Value;
            return;
        }
    }
    // New values go after the section's last value, before trailing blank lines.
    auto at = s->Lines.end();
    while (at != s->Lines.begin() && !(at - 1)->IsValue) --at;
    if (at == s->Lines.begin()) at = s->Lines.end();
    s->Lines.insert(at, {true, Name, Value});
}

void TIniFileStore::WriteInteger(const std::string& Section, const std::string& Name, int Value) {
    WriteString(Section, Name, std::to_string(Value));
}

}  // namespace sorvane
