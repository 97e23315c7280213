/*
 * Keeps settings as values in sections, which are subkeys of one key under HKEY_CURRENT_USER. Open
 * takes a named mutex for that key and holds it until Close, so stores on the same key in one
 * logon session take turns. Reads give the caller's default where a section or value is missing.
 * Before a write or an erase changes a section, Remember copies its values; Discard writes those
 * copies back, while Close drops them and so lets the changes stand. To undo, Discard must
 * therefore come before Close.
 */
#include "platform/win32/registry_store.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "document/stringtools.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_string.h"

namespace sorvane {
namespace {

// Only for messages; the calls themselves pass the predefined HKEY_CURRENT_USER handle.
const char* const kRootName = "HKEY_CURRENT_USER\\";

// Closes a subkey when the scope ends, also on an error.
class TKeyHolder {
public:
    // Takes over the handle; null is allowed and stands for a missing section. Copying is barred
    // below because two holders would close the same handle twice.
    explicit TKeyHolder(HKEY Key) : Key_(Key) {}
    ~TKeyHolder() {
        if (Key_) RegCloseKey(Key_);
    }
    TKeyHolder(const TKeyHolder&) = delete;
    TKeyHolder& operator=(const TKeyHolder&) = delete;
    HKEY get() const { return Key_; }
    explicit operator bool() const { return Key_ != nullptr; }

private:
    HKEY Key_;
};

struct TRawValue {
    // Stays false for a missing value, which sets it apart from one that is there with empty data.
    bool Exists = false;
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;
};

// The code is handed in because registry functions return their error instead of leaving it for
// GetLastError.
[[noreturn]] void Fail(const std::string& what, const std::string& where, LSTATUS code) {
    throw std::runtime_error(what + ": " + where + DescribeSystemError(static_cast<DWORD>(code)));
}

std::string ValueWhere(const std::string& where, const std::string& name) {
    return where + " の値 \"" + name + "\"";
}

// Asks for the size first and the data second. A value that grows in between starts the loop
// again; one that is deleted in between counts as missing.
TRawValue QueryValue(HKEY key, const std::wstring& name, const std::string& where) {
    TRawValue value;
    for (;;) {
        DWORD size = 0;
        LSTATUS rc = RegQueryValueExW(key, name.c_str(), nullptr, &value.Type, nullptr, &size);
        if (rc == ERROR_FILE_NOT_FOUND) return value;
        if (rc != ERROR_SUCCESS) Fail("レジストリの値を読み込めません", where, rc);
        value.Data.assign(size, 0);
        rc = RegQueryValueExW(key, name.c_str(), nullptr, &value.Type, value.Data.data(), &size);
        if (rc == ERROR_MORE_DATA) continue;  // grew between the two calls
        if (rc == ERROR_FILE_NOT_FOUND) return value;
        if (rc != ERROR_SUCCESS) Fail("レジストリの値を読み込めません", where, rc);
        // The value may also have shrunk since the first call, so only what was really read is
        // kept.
        value.Data.resize(size);
        value.Exists = true;
        return value;
    }
}

// REG_EXPAND_SZ counts as text too, but names such as %TEMP% in it are returned as written, not
// expanded.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// REG_SZ data up to its terminator; data written without one is taken whole.
std::string TextOf(const TRawValue& value) {
    // The data is raw bytes of any length: 7 bytes give 3 characters, and the odd byte is dropped.
    std::wstring text(value.Data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) memcpy(text.data(), value.Data.data(), text.size() * sizeof(wchar_t));
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos) text.resize(end);
    return WideToUtf8(text);
}

// The size is in bytes, not characters.
void SetValue(HKEY key, const std::wstring& name, DWORD type, const void* data, size_t size,
              const std::string& where) {
    const LSTATUS rc = RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data),
                                      static_cast<DWORD>(size));
    if (rc != ERROR_SUCCESS) Fail("レジストリに書き込めません", where, rc);
}

void SetText(HKEY key, const std::wstring& name, const std::string& value, const std::string& where) {
    const std::wstring text = Utf8ToWide(value);
    // The stored size includes the terminator: "ab" takes 6 bytes.
    SetValue(key, name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t), where);
}

// One name for every spelling of the key (the registry ignores case), in
// the logon session's own namespace, short whatever the key's length.
std::wstring MutexName(const std::string& KeyPath) {
    // Upper case makes "Software\App" and "SOFTWARE\app" the same mutex. Two different keys with
    // the same hash would merely wait for each other.
    std::wstring path = Utf8ToWide(KeyPath);
    if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const wchar_t c : path) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    // The fixed part has 20 characters and the hash 16, so with the terminator 37 of the 40 are
    // used.
    char name[40];
    std::snprintf(name, sizeof name, "Local\\sorvane-store-%016llx", static_cast<unsigned long long>(hash));
    return Utf8ToWide(name);
}

// "\Software\App" becomes "Software\App", so both spellings lead to the same key and mutex; a path
// of backslashes alone becomes empty.
std::string StripLeadingBackslashes(std::string path) {
    const size_t start = path.find_first_not_of('\\');
    return start == std::string::npos ? std::string() : path.substr(start);
}

}  // namespace

// Touches neither registry nor mutex; that waits for Open.
TRegistryStore::TRegistryStore(std::string KeyPath, int WaitMs)
    : KeyPath_(StripLeadingBackslashes(std::move(KeyPath))), WaitMs_(WaitMs), Lock_(), Root_(nullptr), Open_(false),
      ReadOnly_(false), Saved_() {}

TRegistryStore::~TRegistryStore() { Close(); }

void TRegistryStore::Open() {
    // Opening again starts afresh: the old key and lock are let go, and what was remembered can no
    // longer be undone.
    Close();
    Lock_ = std::make_unique<TNamedMutex>(MutexName(KeyPath_), std::string("レジストリのキー \"") + kRootName + KeyPath_ + "\"",
                                          WaitMs_);
    HKEY key = nullptr;
    const std::wstring path = Utf8ToWide(KeyPath_);
    // A read-only store never creates its key. If the key is missing, Open still succeeds with a
    // null Root_, which is why Open_ is kept apart from it.
    const LSTATUS rc = ReadOnly_ ? RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key)
                                 : RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                                   REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                                   nullptr);
    if (rc != ERROR_SUCCESS && !(ReadOnly_ && rc == ERROR_FILE_NOT_FOUND)) {
        // A failed Open must not go on blocking other programs.
        Lock_.reset();
        Fail("レジストリのキーを開けません", kRootName + KeyPath_, rc);
    }
    Root_ = key;
    Open_ = true;
    Saved_.clear();
}

void TRegistryStore::Close() {
    Saved_.clear();
    Open_ = false;
    // The key is closed before the mutex is released, so the next holder starts after this store
    // is done. Calling Close twice does no harm.
    if (Root_) RegCloseKey(Root_);
    Root_ = nullptr;
    Lock_.reset();
}

void TRegistryStore::Remember(const std::string& Section) {
    // Only the first copy counts: a later one would already hold this store's own changes. The
    // names are compared exactly, so another spelling gets its own entry, which Restore allows
    // for.
    for (const TSavedSection& saved : Saved_)
        if (saved.Section == Section) return;
    TSavedSection saved{Section, false, {}};
    TKeyHolder key(OpenSection(Section));
    if (key) {
        saved.Existed = true;
        DWORD count = 0, longestName = 0, longestData = 0;
        // Gives the longest name in characters without its terminator and the longest data in
        // bytes, so one pair of sizes fits all values. A longest name of 5 needs a buffer of 6.
        RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, &longestData, nullptr, nullptr);
        for (DWORD i = 0; i < count; ++i) {
            std::wstring name(longestName + 1, L'\0');
            DWORD nameLength = longestName + 1;
            TSavedValue value{std::wstring(), REG_NONE, std::vector<BYTE>(longestData)};
            DWORD size = longestData;
            const LSTATUS rc = RegEnumValueW(key.get(), i, name.data(), &nameLength, nullptr,
                                             &value.Type, value.Data.data(), &size);
            if (rc != ERROR_SUCCESS) Fail("レジストリの値を読み込めません", Where(Section), rc);
            // On return the length no longer counts the terminator.
            name.resize(nameLength);
            value.Name = name;
            value.Data.resize(size);
            saved.Values.push_back(std::move(value));
        }
    }
    // Added only once it is complete. If reading fails, the exception leaves no half entry, and
    // the caller has not changed the section yet.
    Saved_.push_back(std::move(saved));
}

// Leaves the store open and the lock held, so the caller still has to close it. Without a root key
// nothing can have been written.
void TRegistryStore::Discard() {
    if (!Root_) return;
    try {
        Restore();
    } catch (...) {
        // Only memory can run out here; the error that led to Discard is the
        // one the user must see, and it is already on its way.
    }
    Saved_.clear();
}

void TRegistryStore::Restore() {
    // Newest first, so a section changed under two spellings of its name
    // (the registry ignores case) ends as it was before both.
    for (auto it = Saved_.rbegin(); it != Saved_.rend(); ++it) {
        const std::wstring section = Utf8ToWide(it->Section);
        // Deleting first also removes values added since. The result is ignored, as the section
        // may well be gone already.
        RegDeleteTreeW(Root_, section.c_str());
        // A section that was not there before is left deleted.
        if (!it->Existed) continue;
        HKEY key = nullptr;
        if (RegCreateKeyExW(Root_, section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            continue;  // nothing better to do while another error is being reported
        // Type and bytes go back as they were read. If "Net" was copied with A=1 and later "net"
        // with A=2, the backward walk writes 2 and then 1.
        for (const TSavedValue& value : it->Values)
            RegSetValueExW(key, value.Name.c_str(), 0, value.Type, value.Data.data(),
                           static_cast<DWORD>(value.Data.size()));
        RegCloseKey(key);
    }
}

// May return null for an open read-only store whose key does not exist; before Open it throws
// instead.
HKEY TRegistryStore::Root() const {
    if (!Open_) throw std::logic_error("registry store used before Open: " + KeyPath_);
    return Root_;
}

// A logic_error, since writing here is a mistake in the program and not something the user can
// mend.
void TRegistryStore::CheckWritable() const {
    if (ReadOnly_) throw std::logic_error("read-only registry store written: " + KeyPath_);
}

std::string TRegistryStore::Where(const std::string& Section) const {
    return kRootName + KeyPath_ + "\\" + Section;
}

// Null means the section is missing; other failures throw. The caller owns the handle and must
// close it.
HKEY TRegistryStore::OpenSection(const std::string& Section) const {
    const HKEY root = Root();
    if (!root) return nullptr;  // read-only, and nothing stored yet
    HKEY key = nullptr;
    const LSTATUS rc = RegOpenKeyExW(root, Utf8ToWide(Section).c_str(), 0, KEY_QUERY_VALUE, &key);
    if (rc == ERROR_FILE_NOT_FOUND) return nullptr;
    if (rc != ERROR_SUCCESS) Fail("レジストリのキーを開けません", Where(Section), rc);
    return key;
}

// Opens the section if it exists. The root is not null here, because writers call CheckWritable
// first and a writable Open creates the key. Query access is asked for as well, since WriteInteger
// reads the old value through this handle.
HKEY TRegistryStore::CreateSection(const std::string& Section) const {
    HKEY key = nullptr;
    const LSTATUS rc = RegCreateKeyExW(Root(), Utf8ToWide(Section).c_str(), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                       nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) Fail("レジストリのキーを作成できません", Where(Section), rc);
    return key;
}

bool TRegistryStore::SectionExists(const std::string& Section) {
    TKeyHolder key(OpenSection(Section));
    if (!key) return false;
    DWORD values = 0;
    const LSTATUS rc = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) Fail("レジストリのキーを読み込めません", Where(Section), rc);
    // A key without values of its own, for instance one holding only subkeys, counts as not
    // existing.
    return values > 0;
}

void TRegistryStore::EraseSection(const std::string& Section) {
    CheckWritable();
    // The copy must come before the delete, or Discard would have nothing to bring back.
    Remember(Section);
    const LSTATUS rc = RegDeleteTreeW(Root(), Utf8ToWide(Section).c_str());
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return;
    Fail("レジストリのキーを削除できません", Where(Section), rc);
}

// A value of a type other than text throws rather than giving Default.
std::string TRegistryStore::ReadString(const std::string& Section, const std::string& Name,
                                       const std::string& Default) {
    TKeyHolder key(OpenSection(Section));
    if (!key) return Default;
    const std::string where = ValueWhere(Where(Section), Name);
    const TRawValue value = QueryValue(key.get(), Utf8ToWide(Name), where);
    if (!value.Exists) return Default;
    if (!IsText(value.Type)) throw std::runtime_error("レジストリの値が文字列ではありません: " + where);
    return TextOf(value);
}

int TRegistryStore::ReadInteger(const std::string& Section, const std::string& Name, int Default) {
    TKeyHolder key(OpenSection(Section));
    if (!key) return Default;
    const std::string where = ValueWhere(Where(Section), Name);
    const TRawValue value = QueryValue(key.get(), Utf8ToWide(Name), where);
    if (!value.Exists) return Default;
    if (IsText(value.Type)) {
        // Numbers stored as text are accepted, and text that is no number gives Default, while a
        // wrong registry type throws below.
        int number = 0;
        return TryParseInt(TextOf(value), number) ? number : Default;
    }
    // The size is checked along with the type, so the copy below cannot read past the data.
    if (value.Type != REG_DWORD || value.Data.size() != sizeof(DWORD))
        throw std::runtime_error("レジストリの値が整数ではありません: " + where);
    DWORD number = 0;
    memcpy(&number, value.Data.data(), sizeof number);
    // Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF and comes back as -1.
    return static_cast<int>(number);
}

void TRegistryStore::WriteString(const std::string& Section, const std::string& Name,
                                 const std::string& Value) {
    // Checked before anything is touched. A NUL would cut the value short on reading, as TextOf
    // stops at the first one.
    if (HoldsLineBreakOrNul(Value))
        throw std::runtime_error("設定 \"" + Section + "\" の " + Name + " を保存できません: 改行や NUL を含む値は保存できません。");
    CheckWritable();
    Remember(Section);
    TKeyHolder key(CreateSection(Section));
    SetText(key.get(), Utf8ToWide(Name), Value, ValueWhere(Where(Section), Name));
}

void TRegistryStore::WriteInteger(const std::string& Section, const std::string& Name, int Value) {
    CheckWritable();
    Remember(Section);
    TKeyHolder key(CreateSection(Section));
    const std::wstring name = Utf8ToWide(Name);
    const std::string where = ValueWhere(Where(Section), Name);
    const TRawValue old = QueryValue(key.get(), name, where);
    // A value already kept as text stays text: an old "5" overwritten with 7 becomes "7". New
    // values and those of other types become REG_DWORD, and ReadInteger understands both forms.
    if (old.Exists && IsText(old.Type)) {
        SetText(key.get(), name, std::to_string(Value), where);
        return;
    }
    const DWORD number = static_cast<DWORD>(Value);
    SetValue(key.get(), name, REG_DWORD, &number, sizeof number, where);
}

}  // namespace sorvane
