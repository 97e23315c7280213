#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/settings_store.h"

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
class TRegistryStore : public TSettingsStore {
public:
    // Relative to HKEY_CURRENT_USER; a leading backslash is allowed.
    static constexpr const char* DefaultKeyPath = "UTAU_plugins\\tarkel\\vetra2";

    explicit TRegistryStore(std::string KeyPath = DefaultKeyPath);
    ~TRegistryStore() override;
    TRegistryStore(const TRegistryStore&) = delete;
    TRegistryStore& operator=(const TRegistryStore&) = delete;

    const std::string& KeyPath() const { return KeyPath_; }

    // A read-only store opens the key for reading only and creates nothing; a
    // key that does not exist yet is an empty store.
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
    HKEY Root_;
    bool Open_;
    bool ReadOnly_;
    std::vector<TSavedSection> Saved_;  // in the order of their first change
};

}  // namespace sorvane
