#pragma once
#include <exception>
#include <string>

namespace sorvane {

// The section/value view of the preset store. Sections hold named values,
// text or 32-bit integer. Each platform brings its own store (the registry on
// Windows, an INI file elsewhere or with --store); tests use one in memory.
// Every operation may throw std::runtime_error with a message for the
// user when the store cannot be read or written.
class TSettingsStore {
public:
    virtual ~TSettingsStore() = default;

    // Opens the store with full access, creating what is missing; Close
    // makes the writes since Open lasting (a store that writes through at
    // once has nothing left to do) and releases it. Operations run between
    // the two; a store is not opened twice at a time.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Called before Close when an error leaves the session: writes that are
    // not lasting yet are dropped, so a failed command leaves no half-written
    // section behind. Close after Discard does not throw.
    virtual void Discard() {}
    // From now on the store is only read: Open creates nothing (no folder,
    // file, lock or key; a store that does not exist yet reads as empty)
    // and every write throws std::logic_error. For runs that must leave the
    // store exactly as they found it, on a medium they may not write.
    virtual void MakeReadOnly() = 0;

    // True when the section exists and holds at least one value.
    virtual bool SectionExists(const std::string& Section) = 0;
    // Removes the section with everything in it; nothing when it is missing.
    virtual void EraseSection(const std::string& Section) = 0;
    // The stored text, or Default when section or value is missing; throws
    // when the value is stored as something other than text.
    virtual std::string ReadString(const std::string& Section, const std::string& Name,
                                   const std::string& Default) = 0;
    // A stored integer unchanged; stored text converted as a decimal integer,
    // or Default when it is none; Default when missing.
    virtual int ReadInteger(const std::string& Section, const std::string& Name, int Default) = 0;
    virtual void WriteString(const std::string& Section, const std::string& Name,
                             const std::string& Value) = 0;
    // Keeps text where text stood (the decimal form is written), otherwise
    // stores an integer value.
    virtual void WriteInteger(const std::string& Section, const std::string& Name, int Value) = 0;
};

// A line break or a NUL: text that no store keeps as it was (a settings file
// would split or cut the line, the registry cut the text), so every store
// refuses such a value when it would be stored.
inline bool HoldsLineBreakOrNul(const std::string& Text) {
    return Text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Opens a store for the length of a scope and closes it at the end. When an
// error leaves the scope the pending writes are discarded first; on a normal
// exit Close may throw (a file store that cannot be written), so the
// destructor lets that error through.
class TStoreSession {
public:
    explicit TStoreSession(TSettingsStore& Store)
        : Store_(Store), Unwinding_(std::uncaught_exceptions()) {
        Store_.Open();
    }
    ~TStoreSession() noexcept(false) {
        if (std::uncaught_exceptions() > Unwinding_) Store_.Discard();
        Store_.Close();
    }
    TStoreSession(const TStoreSession&) = delete;
    TStoreSession& operator=(const TStoreSession&) = delete;
    TSettingsStore& operator*() const { return Store_; }
    TSettingsStore* operator->() const { return &Store_; }

private:
    TSettingsStore& Store_;
    int Unwinding_;  // exceptions in flight when the session began
};

}  // namespace sorvane
