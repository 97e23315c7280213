/*
 * Checks the registry store against the real registry: how it creates keys, keeps value kinds,
 * converts values, locks out other sessions and takes changes back. The fixture gives a test its
 * own path, and its raw helpers go round the store, so that stored data is judged independently
 * and data the store would not write can be planted. Tests use either the fixture's open store or
 * stores of their own. Opening a store begins a session that holds the key's mutex until it is
 * closed, so a second store on the same key has to wait, while the raw helpers do not.
 */
#include "platform/win32/registry_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "platform/win32/wide_string.h"
#include "support/store_race.h"

namespace sorvane {
namespace {

// Each test works below a key of its own under HKCU\SorvaneTests and removes
// it afterwards, so no test sees another's values or the program's store.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Names of parameterised tests contain a slash, which is an ordinary character in a key
        // name; only the backslash separates levels.
        Path = std::string("SorvaneTests\\") + info->name() + "_" +
               std::to_string(GetCurrentProcessId()) + "\\vetra2";
        // Clears what an interrupted run may have left under the same name and process id.
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(Parent()).c_str());
    }
    void TearDown() override {
        // The store goes first, so that it is not still at work in the tree when the tree is
        // deleted.
        Store.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(Parent()).c_str());
    }

    // Cuts the last level off, so "SorvaneTests\\x_12\\vetra2" gives "SorvaneTests\\x_12".
    // Deleting that key removes all that one test made.
    std::string Parent() const { return Path.substr(0, Path.rfind('\\')); }

    // The store stays open until the test closes it or TearDown destroys it. The reference is good
    // only until the next call, which replaces the object.
    TRegistryStore& OpenStore() {
        Store = std::make_unique<TRegistryStore>(Path);
        Store->Open();
        return *Store;
    }

    // Raw access, to see or plant what the store itself would not write.
    HKEY Section(const std::string& section) {
        // A missing section is created, so KindOf and RawText change the registry too: asking
        // about an absent section leaves an empty subkey. The caller must close the handle.
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(Path + "\\" + section).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        return key;
    }
    void Plant(const std::string& section, const wchar_t* name, DWORD type, const void* data,
               DWORD size) {
        HKEY key = Section(section);
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }
    void PlantText(const std::string& section, const wchar_t* name, const std::wstring& text) {
        // The size is in bytes with the terminator: "mine" takes (4 + 1) * 2 = 10 bytes.
        Plant(section, name, REG_SZ, text.c_str(),
              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void PlantDword(const std::string& section, const wchar_t* name, DWORD value) {
        Plant(section, name, REG_DWORD, &value, sizeof value);
    }
    // The kind of a stored value, REG_NONE when it is missing.
    DWORD KindOf(const std::string& section, const wchar_t* name) {
        HKEY key = Section(section);
        DWORD type = REG_NONE;
        // The kind is set again on failure, so the answer does not depend on what the failed call
        // left in it.
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
            type = REG_NONE;
        RegCloseKey(key);
        return type;
    }
    std::wstring RawText(const std::string& section, const wchar_t* name) {
        HKEY key = Section(section);
        wchar_t buffer[256] = {};
        // One character of the zeroed buffer is held back, so a text stored without a terminator
        // still ends: 512 - 2 = 510 bytes, or 255 characters. A missing value and an empty text
        // both come back as empty.
        DWORD size = sizeof buffer - sizeof(wchar_t);
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        return buffer;
    }
    bool KeyExists(const std::string& path) {
        HKEY key = nullptr;
        // Opens and never creates, so it can prove that a key is absent where Section would make
        // it.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    std::string Path;
    std::unique_ptr<TRegistryStore> Store;
};

TEST_F(RegistryStoreTest, OpenCreatesEveryLevelOfTheKeyPath) {
    // The parent must be missing too, as otherwise only the last level would be put to the test.
    ASSERT_FALSE(KeyExists(Parent()));
    OpenStore();
    EXPECT_TRUE(KeyExists(Path));
}

// A run that only reads leaves the registry as it found it, even without the key.
TEST_F(RegistryStoreTest, AReadOnlyStoreCreatesNothingAndRefusesWrites) {
    // The round without a key has to come first: planting the text creates the tree, and nothing
    // removes it between rounds.
    for (const bool stored : {false, true}) {
        if (stored) PlantText("Now", L"SettingName", L"mine");
        TRegistryStore store(Path);
        store.MakeReadOnly();
        store.Open();
        EXPECT_EQ(store.ReadString("Now", "SettingName", "none"), stored ? "mine" : "none");
        EXPECT_EQ(store.SectionExists("Now"), stored);
        EXPECT_THROW(store.WriteString("Now", "SettingName", "x"), std::logic_error);
        EXPECT_THROW(store.WriteInteger("Now", "TabIndex", 1), std::logic_error);
        EXPECT_THROW(store.EraseSection("Now"), std::logic_error);
        store.Close();
        // Parent() exists only in the round that planted it, so neither the reads nor the refused
        // writes made any level of the path.
        EXPECT_EQ(KeyExists(Parent()), stored) << "nothing created";
    }
    // The refused write and the refused erase both left the planted text alone.
    EXPECT_EQ(L"mine", RawText("Now", L"SettingName"));
}

// Each writer appends whole presets at the first free number, as saving a
// new preset does; without the mutex two sessions take the same number and
// the later preset overwrites the earlier one.
TEST_F(RegistryStoreTest, SessionsOfWritersRunningAtOnceLoseNothing) {
    // Four writers with 25 sessions each must leave 100 presets, with names such as "2-17" that
    // occur once.
    constexpr int kWriters = 4;
    constexpr int kSessions = 25;
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // The writer's number is captured by value because the loop goes on changing it while the
        // threads run. Exceptions are counted inside the thread, since one that escaped it would
        // end the whole test program.
        writers.emplace_back([this, w, &failed] {
            TRegistryStore store(Path);  // one store each, as in separate programs
            for (int n = 0; n < kSessions; ++n) {
                try {
                    // The search for a free number and the write share one session; if it ended
                    // between them, another writer could find the same number.
                    TStoreSession session(store);
                    int free = 1;
                    while (store.SectionExists(std::to_string(free))) ++free;
                    Sleep(1);  // as a program does its own work before it writes
                    TVetraSetting preset = DefaultSettings(std::to_string(w) + "-" + std::to_string(n));
                    WriteSettings(store, preset, std::to_string(free));
                } catch (const std::exception&) {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& t : writers) t.join();
    // Read only after all writers have been joined, by a store that took no part in the writing.
    TRegistryStore store(Path);
    TStoreSession session(store);
    std::set<std::string> stored;
    // Walks up from 1 and stops at the first gap, so presets beyond a gap would count as missing.
    for (int n = 1; store.SectionExists(std::to_string(n)); ++n)
        stored.insert(store.ReadString(std::to_string(n), "SettingName", ""));
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kSessions; ++n) missing += stored.count(std::to_string(w) + "-" + std::to_string(n)) ? 0 : 1;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(failed, 0);
}

// The registry takes a session's writes one value at a time: a program that
// only reads, beside one that writes, must still see a whole version.
TEST_F(RegistryStoreTest, ReadersBesideAWriterSeeWholeVersionsAndTheWriterNeverFails) {
    // Both values exist and are equal before the race begins.
    PlantDword("Now", L"A", 0);
    PlantDword("Now", L"B", 0);
    // A factory is passed instead of a store, so that the stores in the race can be separate
    // objects on one key, as in separate programs.
    const testing::TRaceOutcome race =
        testing::ReadersBesideAWriter([this] { return std::make_unique<TRegistryStore>(Path); });
    EXPECT_EQ(race.Torn, 0);
    EXPECT_EQ(race.Failed, 0);
}

// Sessions of one key wait for each other, readers too (a mutex has no shared
// mode); another key waits for nothing. A session held too long is reported
// naming the key; one whose program ended inside it is taken over.
TEST_F(RegistryStoreTest, ASessionHeldTooLongIsReportedNamingTheKey) {
    struct TCase {
        const char* What;
        bool HeldReadOnly;
        bool HolderEnds;  // the holder's thread ends without closing its session
        std::string Waiting;
        bool WaitingReadOnly;
        // Whether the second store is expected to get its session; if not, Open must throw.
        bool Taken;
    };
    // Registry names ignore case and the store drops a leading backslash, so this spelling names
    // the same key and must meet the same mutex.
    std::string otherSpelling = "\\" + Path;
    for (char& c : otherSpelling) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const TCase cases[] = {
        {"writer then writer", false, false, Path, false, false},
        {"writer then reader", false, false, Path, true, false},
        {"reader then writer", true, false, Path, false, false},
        {"reader then reader", true, false, Path, true, false},
        {"the key spelt otherwise", false, false, otherSpelling, false, false},
        {"another key", false, false, Parent() + "\\other", false, true},
        {"a program that ended in its session", false, true, Path, false, true},
    };
    for (const TCase& c : cases) {
        TRegistryStore held(Path);
        if (c.HeldReadOnly) held.MakeReadOnly();
        std::atomic<bool> opened{false}, done{false};
        // The session is opened on another thread because a Windows mutex belongs to a thread: the
        // thread that owns it could take it again without waiting.
        std::thread holder([&] {
            held.Open();
            opened = true;
            // The thread ends while it owns the mutex, which Windows then marks as abandoned and
            // gives to the next waiter. The store itself is declared outside the thread, so no
            // destructor closes the session here.
            if (c.HolderEnds) return;
            while (!done) Sleep(1);
            held.Close();
        });
        while (!opened) Sleep(1);
        // Made only once the holder is inside its session; otherwise this store could get in first
        // and the case would prove nothing.
        TRegistryStore waiting(c.Waiting, 50);
        if (c.WaitingReadOnly) waiting.MakeReadOnly();
        try {
            waiting.Open();
            EXPECT_TRUE(c.Taken) << c.What;
            waiting.Close();
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.Taken) << c.What << ": " << e.what();
            // Compared with KeyPath() and not with the path of the case, whose leading backslash
            // does not appear in KeyPath().
            EXPECT_NE(std::string(e.what()).find("\"HKEY_CURRENT_USER\\" + waiting.KeyPath() + "\" を他のプログラムが使い続けています"),
                      std::string::npos)
                << e.what();
        }
        // Set after either outcome, since the holder loops until it sees this and join would wait
        // forever.
        done = true;
        holder.join();
    }
}

TEST_F(RegistryStoreTest, LeadingBackslashNamesTheSameKey) {
    TRegistryStore store("\\" + Path);
    EXPECT_EQ(Path, store.KeyPath());
    store.Open();
    store.WriteString("Now", "SettingName", "x");
    store.Close();
    // Read through the plain path, which shows that both spellings reach one key and not merely
    // that the store agrees with itself.
    EXPECT_EQ(L"x", RawText("Now", L"SettingName"));
}

// Works on the default key itself and not on a test tree, so the section carries the process id
// and only that section is erased at the end.
TEST(RegistryStoreDefault, LivesAtTheTopLevelOfTheCurrentUser) {
    TRegistryStore store;
    EXPECT_EQ("UTAU_plugins\\tarkel\\vetra2", store.KeyPath());
    const std::string section = "SorvaneTest" + std::to_string(GetCurrentProcessId());
    store.Open();
    store.WriteString(section, "SettingName", "t");
    HKEY key = nullptr;
    const std::wstring full = Utf8ToWide("UTAU_plugins\\tarkel\\vetra2\\" + section);
    // An expectation and not an assertion, so that a failure still lets EraseSection below clean
    // up.
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, KEY_READ, &key));
    if (key) RegCloseKey(key);
    store.EraseSection(section);
    store.Close();
}

TEST_F(RegistryStoreTest, MissingSectionOrValueGivesTheDefault) {
    auto& store = OpenStore();
    EXPECT_FALSE(store.SectionExists("Now"));
    EXPECT_EQ("Now", store.ReadString("Now", "SettingName", "Now"));
    EXPECT_EQ(71, store.ReadInteger("Now", "EnvNoteVol_NoteNum1", 71));
    // From here the section exists and only the values asked for are missing, which must give the
    // default just the same.
    PlantText("Now", L"SettingName", L"a");
    EXPECT_EQ("80", store.ReadString("Now", "OnkaiLenUp", "80"));
    EXPECT_EQ(0, store.ReadInteger("Now", "TabIndex", 0));
}

TEST_F(RegistryStoreTest, EmptySubkeyCountsAsAbsent) {
    auto& store = OpenStore();
    // Creating the key and closing it leaves a subkey without values. One value is then enough to
    // make the section exist, even a DWORD of 0.
    RegCloseKey(Section("1"));
    EXPECT_FALSE(store.SectionExists("1"));
    PlantDword("1", L"TabIndex", 0);
    EXPECT_TRUE(store.SectionExists("1"));
}

TEST_F(RegistryStoreTest, TextIsStoredAsUtf16RegSzAndReadBackUnchanged) {
    auto& store = OpenStore();
    const std::string name = "デフォルト 「歌」 ~!\"#$%&' ";
    store.WriteString("0", "SettingName", name);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), KindOf("0", L"SettingName"));
    EXPECT_EQ(L"デフォルト 「歌」 ~!\"#$%&' ", RawText("0", L"SettingName"));
    EXPECT_EQ(name, store.ReadString("0", "SettingName", ""));
    // An empty text is a stored value and not a missing one, so reading it must not give the
    // default.
    store.WriteString("0", "SettingName", "");
    EXPECT_EQ("", store.ReadString("0", "SettingName", "default"));
    // The length is given for the last text because a string built from the bare literal would
    // stop at the zero and hold only "a".
    for (const std::string& bad : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)}) {
        EXPECT_THROW(store.WriteString("0", "SettingName", bad), std::runtime_error);
    }
    EXPECT_EQ("", store.ReadString("0", "SettingName", "default")) << "a refused value stores nothing";
}

TEST_F(RegistryStoreTest, SectionAndValueNamesMayBeJapanese) {
    auto& store = OpenStore();
    // Section, value name and text all pass through the conversion from UTF-8; the raw read with
    // wide names shows that each came out right.
    store.WriteString("設定", "名前", "値");
    EXPECT_TRUE(store.SectionExists("設定"));
    EXPECT_EQ(L"値", RawText("設定", L"名前"));
}

struct TWriteIntegerCase {
    const char* Proves;
    DWORD OldKind;  // REG_NONE: no value before
    DWORD NewKind;
};

// Takes over the fixture, so each case runs SetUp and TearDown and gets a tree of its own.
class WriteIntegerKind : public RegistryStoreTest,
                         public ::testing::WithParamInterface<TWriteIntegerCase> {};

TEST_P(WriteIntegerKind, KeepsTextWhereTextStood) {
    const auto& c = GetParam();
    auto& store = OpenStore();
    // Puts the section in place first, so that the cases differ only in what stood under TabIndex.
    store.WriteString("Now", "SettingName", "Now");
    if (c.OldKind == REG_SZ) PlantText("Now", L"TabIndex", L"0");
    // Four bytes are the digit and its terminator at two bytes each.
    if (c.OldKind == REG_EXPAND_SZ) Plant("Now", L"TabIndex", REG_EXPAND_SZ, L"0", 4);
    if (c.OldKind == REG_DWORD) PlantDword("Now", L"TabIndex", 0);
    store.WriteInteger("Now", "TabIndex", -1);
    EXPECT_EQ(c.NewKind, KindOf("Now", L"TabIndex"));
    // As a DWORD, -1 is kept as 0xFFFFFFFF and has to come back signed. The default of 7 shows
    // that a stored value was read.
    EXPECT_EQ(-1, store.ReadInteger("Now", "TabIndex", 7));
    if (c.NewKind == REG_SZ) {
        EXPECT_EQ(L"-1", RawText("Now", L"TabIndex"));
    }
}

// The text in Proves becomes part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteIntegerKind,
    ::testing::Values(TWriteIntegerCase{"NewValueIsADword", REG_NONE, REG_DWORD},
                      TWriteIntegerCase{"DwordStaysADword", REG_DWORD, REG_DWORD},
                      TWriteIntegerCase{"TextStaysText", REG_SZ, REG_SZ},
                      TWriteIntegerCase{"ExpandableTextBecomesPlainText", REG_EXPAND_SZ, REG_SZ}),
    [](const auto& row) { return std::string(row.param.Proves); });

struct TReadIntegerCase {
    const char* Proves;
    const wchar_t* Text;  // nullptr: stored as the DWORD below
    DWORD Dword;
    int Expected;
};

class ReadIntegerValue : public RegistryStoreTest,
                         public ::testing::WithParamInterface<TReadIntegerCase> {};

TEST_P(ReadIntegerValue, ConvertsTextOrTakesTheDword) {
    const auto& c = GetParam();
    auto& store = OpenStore();
    if (c.Text)
        PlantText("1", L"EnvNoteVol_NoteNum2", c.Text);
    else
        PlantDword("1", L"EnvNoteVol_NoteNum2", c.Dword);
    EXPECT_EQ(c.Expected, store.ReadInteger("1", "EnvNoteVol_NoteNum2", 35));
}

// The default is 35. The DWORD 0xFFFFFFEC is 2^32 - 20 and reads as -20, while the text 4294967296
// is 2^32 itself and does not fit, so it gives 35. The full-width digits U+FF12 and U+FF13 count
// as 2 and 3 and give 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIntegerValue,
    ::testing::Values(TReadIntegerCase{"Dword", nullptr, 23, 23},
                      TReadIntegerCase{"NegativeDword", nullptr, 0xFFFFFFECu, -20},
                      TReadIntegerCase{"DecimalText", L"35", 0, 35},
                      TReadIntegerCase{"SignedText", L"-7", 0, -7},
                      TReadIntegerCase{"LettersGiveTheDefault", L"x", 0, 35},
                      TReadIntegerCase{"EmptyTextGivesTheDefault", L"", 0, 35},
                      TReadIntegerCase{"FractionGivesTheDefault", L"1.5", 0, 35},
                      TReadIntegerCase{"BeyondThirtyTwoBitsGivesTheDefault", L"4294967296", 0, 35},
                      TReadIntegerCase{"BlanksAroundAreDropped", L" 23 ", 0, 23},
                      TReadIntegerCase{"TwoSignsGiveTheDefault", L"+-5", 0, 35},
                      TReadIntegerCase{"FullWidthDigits", L"\uFF12\uFF13", 0, 23}),
    [](const auto& row) { return std::string(row.param.Proves); });

TEST_F(RegistryStoreTest, ReadStringOfANonTextValueIsAnErrorNamingIt) {
    auto& store = OpenStore();
    PlantDword("Now", L"OnkaiLenUp", 80);
    const BYTE raw[] = {1, 2, 3};
    Plant("Now", L"PrepLen", REG_BINARY, raw, sizeof raw);
    // A value of the wrong kind must throw and not fall back to the default, which is kept for
    // missing values. The message has to name both the value and its section.
    for (const char* name : {"OnkaiLenUp", "PrepLen"}) {
        try {
            store.ReadString("Now", name, "80");
            ADD_FAILURE() << name << " read as text";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(std::string::npos, what.find(name)) << what;
            EXPECT_NE(std::string::npos, what.find("vetra2\\Now")) << what;
        }
    }
}

TEST_F(RegistryStoreTest, ReadIntegerOfRawDataIsAnError) {
    auto& store = OpenStore();
    // Four bytes, as long as a DWORD, so it is the kind and not the size that makes the read fail.
    const BYTE raw[] = {1, 0, 0, 0};
    Plant("Now", L"TabIndex", REG_BINARY, raw, sizeof raw);
    EXPECT_THROW(store.ReadInteger("Now", "TabIndex", 0), std::runtime_error);
}

TEST_F(RegistryStoreTest, TextWithoutTerminatorIsReadWhole) {
    auto& store = OpenStore();
    // Six bytes are the three letters alone. A reader that always took off a last character as the
    // terminator would return "ab".
    Plant("Now", L"SettingName", REG_SZ, L"abc", 3 * sizeof(wchar_t));
    EXPECT_EQ("abc", store.ReadString("Now", "SettingName", ""));
}

TEST_F(RegistryStoreTest, EraseSectionRemovesTheSubkeyWithEverythingInIt) {
    auto& store = OpenStore();
    store.WriteString("2", "SettingName", "b");
    // A key with subkeys cannot be removed by a plain RegDeleteKeyW, so the nested key shows that
    // the whole tree goes.
    RegCloseKey(Section("2\\nested"));
    PlantText("2\\nested", L"x", L"y");
    store.WriteString("3", "SettingName", "c");
    store.EraseSection("2");
    EXPECT_FALSE(KeyExists(Path + "\\2"));
    EXPECT_TRUE(store.SectionExists("3"));
    store.EraseSection("2");  // missing: nothing happens
    store.EraseSection("never");
    EXPECT_TRUE(store.SectionExists("3"));
}

TEST_F(RegistryStoreTest, DiscardPutsChangedSectionsBackAsTheyWere) {
    auto& store = OpenStore();
    PlantText("1", L"SettingName", L"a");
    PlantDword("1", L"TabIndex", 1);
    // Ends the first session, so the planted values are the state that the next Open begins with
    // and Discard must return to.
    store.Close();

    store.Open();
    // Section 1 is changed twice and then erased, so Discard has to go back to the state before
    // the first change, not to the one before the erase.
    store.WriteString("1", "SettingName", "b");
    store.WriteInteger("1", "EnvNoteVol_NoteNum1", 3);
    store.EraseSection("1");
    store.WriteString("2", "SettingName", "c");
    store.WriteString("now", "SettingName", "d");
    // If this spelling were recorded as a section of its own, its earlier state would already hold
    // the text "d", and Discard could leave the key behind.
    store.WriteString("Now", "TabIndex", "e");  // the same key, spelt otherwise
    store.Discard();
    store.Close();

    EXPECT_EQ(L"a", RawText("1", L"SettingName"));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), KindOf("1", L"TabIndex"));
    EXPECT_EQ(static_cast<DWORD>(REG_NONE), KindOf("1", L"EnvNoteVol_NoteNum1"));
    // Checked with KeyExists because KindOf would create the very key that must be absent.
    EXPECT_FALSE(KeyExists(Path + "\\2"));
    EXPECT_FALSE(KeyExists(Path + "\\Now"));
}

TEST_F(RegistryStoreTest, WritesOfAClosedSessionStay) {
    auto& store = OpenStore();
    store.WriteString("1", "SettingName", "a");
    // Closing settles the write, so the Discard of the next session has nothing to do with it.
    store.Close();
    store.Open();
    store.Discard();  // nothing changed in this session
    store.Close();
    EXPECT_EQ(L"a", RawText("1", L"SettingName"));
}

TEST_F(RegistryStoreTest, OperationsNeedAnOpenStore) {
    TRegistryStore store(Path);
    // Using a store that is not open is an error of the caller, so even a plain question throws
    // std::logic_error, both before the first Open and after Close.
    EXPECT_THROW(store.SectionExists("Now"), std::logic_error);
    store.Open();
    store.WriteString("Now", "SettingName", "Now");
    store.Close();
    EXPECT_THROW(store.ReadString("Now", "SettingName", ""), std::logic_error);
    store.Open();  // reopening after Close works
    EXPECT_EQ("Now", store.ReadString("Now", "SettingName", ""));
}

}  // namespace
}  // namespace sorvane
