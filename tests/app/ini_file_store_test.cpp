/*
 * Checks the settings store that lives in an INI file. Most cases write exact bytes into a
 * temporary folder, let the store work on them and compare the bytes afterwards, so layout and
 * refusals are pinned down as well as values. Single values go through a TStoreSession, which has
 * to end before the file is compared, while LoadSettings and StoreSettings are handed a store with
 * no session open. The later cases turn to the lock file: several writers at once, readers beside
 * a writer, and a lock that stays taken.
 */
#include "app/ini_file_store.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/settings.h"
#include "document/file_io.h"
#include "document/native_file.h"
#include "document/read_error.h"
#include "support/read_only_folder.h"
#include "support/store_race.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

using testing::TTempDir;

TEST(IniFileStoreTest, AMissingFileIsAnEmptyStoreAndIsCreatedWithItsFolderOnTheFirstWrite) {
    TTempDir dir;
    const std::string path = (dir.Path / "a" / "b" / "settings.ini").u8string();
    TIniFileStore store(path);
    TVetraSetting s;
    LoadSettings(store, s, "Now");
    EXPECT_EQ(s, DefaultSettings("Now"));
    EXPECT_FALSE(FileExists(path)) << "reading writes nothing";

    // The name is made of characters that mean something elsewhere in the file. It comes back
    // whole only if the line is split at its first "=" and ";" and "[" count at the start of a
    // line alone.
    s.SettingName = "歌 ; = [x]";
    s.TabIndex = 1;
    StoreSettings(store, s, "Now");
    const std::string text = dir.Read("a/b/settings.ini");
    // rfind with position 0 is a prefix test: it pins the order of the first keys and leaves the
    // rest of the record to the comparison below.
    EXPECT_EQ(text.rfind("[Now]\nSettingName=歌 ; = [x]\nTabIndex=1\nUsePitch=1\n", 0), 0u) << text;

    TVetraSetting back;
    LoadSettings(store, back, "Now");
    EXPECT_EQ(back, s);
}

TEST(IniFileStoreTest, KeepsCommentsLineBreaksLayoutAndOtherValuesWhenRewriting) {
    TTempDir dir;
    // The two sections differ in layout on purpose. "SettingName= spaced " has no blank before
    // "=", so the blanks belong to the value; "SettingName = mine" has one on each side, so they
    // do not.
    const std::string path = dir.Write("s.ini",
                                       "\xEF\xBB\xBF; my presets\r\n[1]\r\nSettingName= spaced \r\nOwn=x\r\n\r\n"
                                       "# the rest\r\n[Now]\r\nTabIndex = 0\r\nSettingName = mine\r\nA = 1\r\n");
    TIniFileStore store(path);
    {
        TStoreSession session(store);
        EXPECT_EQ(store.ReadString("1", "SettingName", ""), " spaced ") << "values are taken as they stand";
        EXPECT_EQ(store.ReadInteger("Now", "TabIndex", 7), 0) << "names are trimmed";
        EXPECT_EQ(store.ReadString("Now", "SettingName", ""), "mine") << "blanks on both sides of \"=\" are layout";
        // A new name goes behind the last value of its section, ahead of the blank line that parts
        // it from the next one: "New=v" follows "Own=x".
        store.WriteString("1", "New", "v");
        store.WriteInteger("Now", "TabIndex", 1);
        // In the layout of "A = 1" this would become "A =  led by a blank", and reading would take
        // a blank for layout. The line is therefore rewritten as "A= led by a blank".
        store.WriteString("Now", "A", " led by a blank");
        store.WriteString("2", "SettingName", "b");
    }
    EXPECT_EQ(dir.Read("s.ini"),
              "\xEF\xBB\xBF; my presets\r\n[1]\r\nSettingName= spaced \r\nOwn=x\r\nNew=v\r\n\r\n"
              "# the rest\r\n[Now]\r\nTabIndex = 1\r\nSettingName = mine\r\nA= led by a blank\r\n\r\n"
              "[2]\r\nSettingName=b\r\n")
        << "the byte-order mark and each line's layout stay, unless the layout would eat the value's blank";
    TStoreSession session(store);
    EXPECT_EQ(store.ReadString("Now", "A", ""), " led by a blank");
}

TEST(IniFileStoreTest, SectionsWithoutValuesCountAsAbsentAndErasingRemovesThem) {
    TTempDir dir;
    // Section 1 has a header and a comment but no value, so it counts as absent, yet its lines
    // must survive the rewriting.
    const std::string path = dir.Write("s.ini", "[0]\nSettingName=デフォルト\n[1]\n; nothing here\n[2]\nA=1\n");
    TIniFileStore store(path);
    {
        TStoreSession session(store);
        EXPECT_TRUE(store.SectionExists("0"));
        EXPECT_FALSE(store.SectionExists("1"));
        EXPECT_FALSE(store.SectionExists("3"));
        // The erasure shows within the same session, before the file is compared.
        store.EraseSection("2");
        store.EraseSection("9");  // missing: nothing happens
        EXPECT_FALSE(store.SectionExists("2"));
    }
    EXPECT_EQ(dir.Read("s.ini"), "[0]\nSettingName=デフォルト\n[1]\n; nothing here\n");
    {
        TStoreSession session(store);
        store.EraseSection("0");
        EXPECT_EQ(store.ReadString("0", "SettingName", "gone"), "gone");
        store.WriteString("0", "TabIndex", "1");  // written again: a new section at the end
        // The value goes under the header that is already there, behind its comment. A second
        // "[1]" would make the file unreadable, since a repeated section is refused.
        store.WriteString("1", "A", "2");
    }
    EXPECT_EQ(dir.Read("s.ini"), "[1]\n; nothing here\nA=2\n\n[0]\nTabIndex=1\n");
}

TEST(IniFileStoreTest, AnIntegerThatIsNoNumberReadsAsTheDefault) {
    TTempDir dir;
    // The defaults asked for below differ from what the texts could give, so a fallback cannot
    // pass for a parsed number. In "= 35" the blank belongs to the value, and the conversion has
    // to skip it.
    TIniFileStore store(dir.Write("s.ini", "[Now]\nEnvNoteVol_NoteNum1=x\nEnvNoteVol_NoteNum2= 35\n"
                                           "EnvNoteVol_NoteNum3=+-5\nTabIndex=１\n"));
    TStoreSession session(store);
    EXPECT_EQ(store.ReadInteger("Now", "EnvNoteVol_NoteNum1", 71), 71);
    EXPECT_EQ(store.ReadInteger("Now", "EnvNoteVol_NoteNum2", 0), 35);
    EXPECT_EQ(store.ReadInteger("Now", "EnvNoteVol_NoteNum3", 23), 23) << "two signs are no number";
    EXPECT_EQ(store.ReadInteger("Now", "TabIndex", 0), 1) << "a full-width digit";
}

TEST(IniFileStoreTest, AFileThatDoesNotParseIsReportedWithItsLineAndNeverOverwritten) {
    const std::pair<const char*, int> broken[] = {
        {"[Now]\nSettingName=a\njust words\n", 3},
        {"Orphan=1\n[Now]\n", 1},
        {"[Now]\nA=1\n[Now]\nB=2\n", 3},
        {"[Now]\nA=1\nA=2\n", 3},
        {"[Now\nA=1\n", 1},
        {"[Now]\n=1\n", 2},
        {"[Now]\nSettingName=\x82\xA0\n", 0},  // Shift_JIS, not UTF-8
    };
    for (const auto& [text, line] : broken) {
        TTempDir dir;
        const std::string path = dir.Write("s.ini", text);
        TIniFileStore store(path);
        try {
            // A write is used here because it is the dangerous case: the old text has to be parsed
            // before anything is replaced, or the user's file would be lost.
            StoreSettings(store, DefaultSettings("Now"), "Now");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ReadError& e) {
            EXPECT_EQ(e.Line, line) << text;
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_EQ(dir.Read("s.ini"), text);
    }
}

TEST(IniFileStoreTest, AValueThatCouldNotBeReadBackIsRefusedAndNothingOfTheSessionIsWritten) {
    TTempDir dir;
    const std::string path = dir.Write("s.ini", "[Now]\nSettingName=old\n");
    TIniFileStore store(path);
    TVetraSetting s = DefaultSettings("Now");
    // Written as it stands, this value would spread over two lines, and the second would read as a
    // section header.
    s.OnkaiLenUp = "1\n[Evil]";
    EXPECT_THROW(StoreSettings(store, s, "Now"), std::runtime_error);
    EXPECT_EQ(dir.Read("s.ini"), "[Now]\nSettingName=old\n") << "the name written before the fault is dropped";

    // A new session on the same store object shows that the dropped name does not linger in memory
    // either.
    TStoreSession session(store);
    EXPECT_EQ(store.ReadString("Now", "SettingName", ""), "old");
    // Each of these would change the meaning of its line or the encoding of the file: "=" ends a
    // name early and "]" ends a section header early.
    EXPECT_THROW(store.WriteString("Now", "Bad=Name", "v"), std::runtime_error);
    EXPECT_THROW(store.WriteString("a]b", "Name", "v"), std::runtime_error);
    // The length is given because a string built from the literal alone would end at the NUL and
    // hold just "a".
    EXPECT_THROW(store.WriteString("Now", "Name", std::string("a\0b", 3)), std::runtime_error);
    EXPECT_THROW(store.WriteString("Now", "Name", "\xFF"), std::runtime_error);
}

// What a run that only reads finds, with nothing made beside the store: not
// the folder, not the lock file.
TEST(IniFileStoreTest, AReadOnlyStoreCreatesNothingAndRefusesWrites) {
    TTempDir dir;
    const std::string settings = "[Now]\nSettingName=mine\n";
    dir.Write("kept/s.ini", settings);
    // The second store has neither file nor folder, so it must answer with the default, "none".
    const std::pair<const char*, const char*> stores[] = {{"kept/s.ini", "mine"}, {"missing/s.ini", "none"}};
    for (const auto& [name, found] : stores) {
        TIniFileStore store(dir.File(name));
        store.MakeReadOnly();
        TStoreSession session(store);
        EXPECT_EQ(store.ReadString("Now", "SettingName", "none"), found) << name;
        // Writing to a read-only store is a mistake of the caller, hence logic_error; values that
        // cannot be stored give runtime_error.
        EXPECT_THROW(store.WriteString("Now", "SettingName", "x"), std::logic_error) << name;
        EXPECT_THROW(store.EraseSection("Now"), std::logic_error) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path / "missing"));
    EXPECT_EQ(dir.Read("kept/s.ini"), settings);
    EXPECT_FALSE(std::filesystem::exists(dir.Path / "kept" / "s.ini.lock"));
#ifndef _WIN32
    const testing::TReadOnlyFolder locked(dir.Path / "kept");
    TIniFileStore store(dir.File("kept/s.ini"));
    // Must come before the first session: opening may not depend on making a lock file in this
    // folder.
    store.MakeReadOnly();
    TVetraSetting s;
    LoadSettings(store, s, "Now");
    EXPECT_EQ(s.SettingName, "mine") << "a folder nobody may write";
#endif
}

// Each writer adds its own sections, as two runs saving presets at once do;
// without the lock each session's write would drop what the other added.
TEST(IniFileStoreTest, SessionsOfWritersRunningAtOnceLoseNothing) {
    TTempDir dir;
    const std::string path = (dir.Path / "s.ini").u8string();
    // 4 writers with 25 sessions each make 100 sections, "0-0" to "3-24". No two threads share a
    // name, so a missing one means a lost write.
    constexpr int kWriters = 4;
    constexpr int kSessions = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // w is copied because the loop changes it while the threads run; path can be a reference
        // because the threads are joined before it goes.
        writers.emplace_back([&path, w] {
            TIniFileStore store(path);  // one store each, as in separate programs
            for (int n = 0; n < kSessions; ++n) {
                TStoreSession session(store);
                store.WriteString(std::to_string(w) + "-" + std::to_string(n), "SettingName", "x");
            }
        });
    }
    for (std::thread& t : writers) t.join();
    TIniFileStore store(path);
    TStoreSession session(store);
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kSessions; ++n) missing += store.SectionExists(std::to_string(w) + "-" + std::to_string(n)) ? 0 : 1;
    EXPECT_EQ(missing, 0);
}

// Programs that only read run beside one that writes: each read sees a whole
// version of the file, and no write fails for a file being read (Windows
// cannot replace a file while it is open).
TEST(IniFileStoreTest, ReadersBesideAWriterSeeWholeVersionsAndTheWriterNeverFails) {
    TTempDir dir;
    const std::string path = dir.Write("s.ini", "[Now]\nA=0\nB=0\n");
    // The callback makes a new store object over the same file on each call, so what the stores
    // share is the file and not memory.
    const testing::TRaceOutcome race =
        testing::ReadersBesideAWriter([&path] { return std::make_unique<TIniFileStore>(path); });
    EXPECT_EQ(race.Torn, 0);
    EXPECT_EQ(race.Failed, 0);
}

// Readers share the lock; a writer has it alone. A lock held too long is
// reported naming the file.
TEST(IniFileStoreTest, ALockHeldTooLongIsReportedNamingTheFile) {
    struct TCase {
        TLockUse Held;
        TLockUse Waiting;
        bool Taken;
    };
    // Two readers are the one pair that may hold the lock together.
    const TCase cases[] = {
        {TLockUse::Writing, TLockUse::Writing, false},
        {TLockUse::Writing, TLockUse::Reading, false},
        {TLockUse::Reading, TLockUse::Writing, false},
        {TLockUse::Reading, TLockUse::Reading, true},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        const std::filesystem::path lock = std::filesystem::u8path(dir.Write("s.ini.lock", ""));
        const TFileLock held(lock, c.Held);
        ASSERT_TRUE(held.Held());
        const std::string what = std::string(c.Held == TLockUse::Writing ? "writer" : "reader") + " then " +
                                 (c.Waiting == TLockUse::Writing ? "writer" : "reader");
        try {
            // A lock that is not granted throws WriteError, even when the one waiting wants to
            // read.
            const TFileLock waiting(lock, c.Waiting, 50);
            // This also fails when a lock is granted that should have been refused, because Taken
            // is false then.
            EXPECT_TRUE(c.Taken && waiting.Held()) << what;
        } catch (const WriteError& e) {
            EXPECT_FALSE(c.Taken) << what;
            EXPECT_NE(std::string(e.what()).find("s.ini.lock"), std::string::npos) << e.what();
        }
    }
}

TEST(IniFileStoreTest, AFolderThatCannotBeCreatedIsReported) {
    TTempDir dir;
    // A plain file takes the name the folder would need, so creating the folder has to fail.
    dir.Write("file", "x");
    TIniFileStore store((dir.Path / "file" / "settings.ini").u8string());
    EXPECT_THROW(StoreSettings(store, DefaultSettings("Now"), "Now"), std::runtime_error);
}

}  // namespace
}  // namespace sorvane
