#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "platform/win32/named_mutex.h"

namespace sorvane {

// The preset store in the current user's registry: one key under
// HKEY_CURRENT_USER, a subkey per section, a named value per setting. Text is
// REG_SZ (UTF-16 in the registry, UTF-8 at this interface), integers are
// REG_DWORD. Errors carry the key and value concerned, in Japanese.
//
// The registry writes through at once; so that Discard can still drop a
// failed session's writes, the first change of a section in a session keeps
// a copy of the section's values as they were. A section's own subkeys are
// not part of it and are not brought back.
//
// From Open to Close the session holds a mutex named after the key, so the
// read-modify-write of one program (a preset appended at the first free
// number, the presets after a deleted one moved down) is never interleaved
// with another's, and a reader never sees a preset half written. Readers
// take it too (a mutex has no shared mode; their sessions are short). A
// program that keeps it longer than WaitMs makes Open fail naming the key.
class TRegistryStore : public TSettingsStore {
public:
    // Relative to HKEY_CURRENT_USER; a leading backslash is allowed.
    static constexpr const char* DefaultKeyPath = "UTAU_plugins\\tarkel\\vetra2";

    static constexpr int kWaitMs = 30000;

    explicit TRegistryStore(std::string KeyPath = DefaultKeyPath, int WaitMs = kWaitMs);
    ~TRegistryStore() override;
    TRegistryStore(const TRegistryStore&) = delete;
    TRegistryStore& operator=(const TRegistryStore&) = delete;

    const std::string& KeyPath() const { return KeyPath_; }

    // A read-only store opens the key for reading only and creates nothing
    // in the registry; a key that does not exist yet is an empty store. (The
    // mutex is no part of the store: it is gone when the last program lets
    // go of it.)
    void MakeReadOnly() override { ReadOnly_ = true; }
    void Open() override;
    void Close() override;
    // Puts every section changed since Open back as it was. Never throws:
    // it runs while an error is already on its way to the user.
    void Discard() override;
    bool SectionExists(const std::string& Section) override;
    void EraseSection(const std::string& Section) override;
    std::string ReadString(const std::string& Section, const std::string& Name,
                           const std::string& Default) override;
    int ReadInteger(const std::string& Section, const std::string& Name, int Default) override;
    void WriteString(const std::string& Section, const std::string& Name,
                     const std::string& Value) override;
    void WriteInteger(const std::string& Section, const std::string& Name, int Value) override;

private:
    HKEY Root() const;
    void CheckWritable() const;
    // The section's subkey for reading, or nullptr when it does not exist.
    HKEY OpenSection(const std::string& Section) const;
    HKEY CreateSection(const std::string& Section) const;
    std::string Where(const std::string& Section) const;
    // Before the first change of Section in this session: keep its values.
    void Remember(const std::string& Section);
    void Restore();

    struct TSavedValue {
        std::wstring Name;
        DWORD Type;
        std::vector<BYTE> Data;
    };
    struct TSavedSection {
        std::string Section;
        bool Existed;
        std::vector<TSavedValue> Values;
    };

    std::string KeyPath_;
    int WaitMs_;
    std::unique_ptr<TNamedMutex> Lock_;  // held from Open to Close
    HKEY Root_;
    bool Open_;
    bool ReadOnly_;
    std::vector<TSavedSection> Saved_;  // in the order of their first change
};

}  // namespace sorvane
