// The settings record through the real registry: value kinds as stored by
// the program and as left by older versions or by hand.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/settings.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/wide_string.h"

namespace sorvane {
namespace {

// Each run works under a key that carries its process id, so two runs at the same time do not
// meet. Values are planted and their kinds checked with plain registry calls, since the store's
// own reads would not show how a value is kept.
class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Path = "SorvaneTests\\settings_" + std::to_string(GetCurrentProcessId()) + "\\vetra2";
        // Deleting the parent takes the vetra2 level and all its sections along, so a test starts
        // from nothing even if an earlier run left values under the same process id.
        RegDeleteTreeW(HKEY_CURRENT_USER, Parent().c_str());
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, Parent().c_str()); }
    std::wstring Parent() const { return Utf8ToWide(Path.substr(0, Path.rfind('\\'))); }

    // Creates the section when it is missing, so even a look through KindOf can leave an empty
    // subkey behind. The caller closes the handle.
    HKEY Section(const char* name) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(Path + "\\" + name).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        return key;
    }
    DWORD KindOf(const char* section, const wchar_t* name) {
        HKEY key = Section(section);
        DWORD type = REG_NONE;
        RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr);
        RegCloseKey(key);
        return type;
    }
    void PlantText(const char* section, const wchar_t* name, const wchar_t* text) {
        HKEY key = Section(section);
        // The size is in bytes and counts the terminator: "35" takes (2 + 1) * 2 = 6 bytes.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    std::string Path;
};

TEST_F(RegistrySettingsTest, ARecordComesBackUnchangedWithTheProgramsValueKinds) {
    TRegistryStore store(Path);
    TVetraSetting stored = DefaultSettings("1");
    stored.SettingName = "やさしい 歌声 (2)";
    stored.TabIndex = 1;
    stored.UseEnvDiff = false;
    stored.OnkaiLenUp = "abc";  // texts are kept as typed
    stored.EnvNoteVol_NoteNum2 = 83;
    StoreSettings(store, stored, "1");
    // Starts from a record with another name, so equality has to come from loading.
    TVetraSetting loaded = DefaultSettings("x");
    LoadSettings(store, loaded, "1");
    EXPECT_EQ(stored, loaded);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), KindOf("1", L"SettingName"));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), KindOf("1", L"TabIndex"));
    // A switch is kept as text, unlike the numbers around it.
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), KindOf("1", L"UseEnvDiff"));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), KindOf("1", L"EnvNoteVol_NoteNum2"));
}

TEST_F(RegistrySettingsTest, ValuesLeftAsTextStayTextAndSwitchesAreReadAsNumbers) {
    PlantText("Now", L"TabIndex", L"1");
    PlantText("Now", L"EnvNoteVol_NoteNum1", L"35");
    PlantText("Now", L"UsePitch", L"2");
    TRegistryStore store(Path);
    TVetraSetting setting;
    LoadSettings(store, setting, "Now");
    EXPECT_EQ(1, setting.TabIndex);
    EXPECT_EQ(35, setting.EnvNoteVol_NoteNum1);
    // Any text that reads as a nonzero number turns the switch on; storing it again writes "1" in
    // place of the "2".
    EXPECT_TRUE(setting.UsePitch);
    StoreSettings(store, setting, "Now");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), KindOf("Now", L"TabIndex"));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), KindOf("Now", L"EnvNoteVol_NoteNum1"));
    store.Open();
    EXPECT_EQ("1", store.ReadString("Now", "UsePitch", ""));
    EXPECT_EQ("1", store.ReadString("Now", "TabIndex", ""));
    store.Close();
}

}  // namespace
}  // namespace sorvane
