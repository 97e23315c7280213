/*
 * Loads and stores setting records through an in-memory store whose values are either integers or
 * strings, so the tests can check the kind of a value as well as its content. They cover the round
 * trip, values left by other programs and values that stop a load. Loading fills the record field
 * by field in a fixed order, so an error leaves the earlier fields changed and the later ones as
 * they were. The store has to be closed again after both a finished and a failed load.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include "app/memory_store.h"

namespace sorvane {
namespace {

using testing::TMemoryStore;

TEST(SettingsTest, EmptyStoreLoadsTheDefaultsNamedAfterTheSection) {
    TMemoryStore store;
    TVetraSetting s;
    // Shows that a value missing from the store resets its field to the default instead of leaving
    // it alone.
    s.OnkaiLenUp = "changed";
    LoadSettings(store, s, "Now");
    EXPECT_EQ(s, DefaultSettings("Now"));
    EXPECT_EQ(s.SettingName, "Now");
    EXPECT_EQ(s.OnkaiLenUp, "80");
    EXPECT_EQ(s.OnkaiStartUp, "-40");
    EXPECT_EQ(s.PhraseSpace, "200");
    EXPECT_EQ(s.EnvAttackStart, "-20");
    EXPECT_EQ(s.EnvNoteVol_NoteNum1, 71);
    EXPECT_EQ(s.EnvNoteVol_NoteNum2, 35);
    EXPECT_EQ(s.EnvNoteVol_NoteNum3, 23);
    EXPECT_TRUE(s.UsePitNomal);
    EXPECT_FALSE(store.IsOpen);
}

TEST(SettingsTest, StoresAllSixtyOneValuesWithTheirKindsAndLoadsThemBack) {
    TMemoryStore store;
    TVetraSetting s = DefaultSettings("x");
    // The inner spaces, the comma and the trailing space must all survive the round trip.
    s.SettingName = "歌 の設定, 1 ";
    s.TabIndex = 1;
    s.UseEnvDiff = false;
    s.PitchCenter = "abc";  // texts travel unchecked
    s.EnvNoteVol_NoteNum2 = 5;
    StoreSettings(store, s, "3");

    const auto& section = store.Sections.at("3");
    EXPECT_EQ(section.size(), 61u);
    // Tab and key indices are stored as integers, while switches are stored as the texts "0" and
    // "1".
    EXPECT_EQ(std::get<int>(section.at("TabIndex")), 1);
    EXPECT_EQ(std::get<std::string>(section.at("UseEnvDiff")), "0");
    EXPECT_EQ(std::get<std::string>(section.at("UsePitch")), "1");
    EXPECT_EQ(std::get<int>(section.at("EnvNoteVol_NoteNum2")), 5);

    TVetraSetting back;
    LoadSettings(store, back, "3");
    EXPECT_EQ(back, s);
}

// Storing merges into the section. Whoever wants stray values gone must erase the section first,
// as the dialog does with its default section at the start.
TEST(SettingsTest, StoringLeavesOtherValuesOfTheSectionAlone) {
    TMemoryStore store;
    store.Sections["Now"]["Extra"] = std::string("kept");
    StoreSettings(store, DefaultSettings("Now"), "Now");
    EXPECT_EQ(std::get<std::string>(store.Sections["Now"].at("Extra")), "kept");
}

// Values as an outside editor may have left them.
TEST(SettingsTest, ReadsValuesStoredByOthers) {
    TMemoryStore store;
    // A switch is read as a number and is on when its lowest byte is not zero: 2 is on, 256 is
    // off, and -1 is on, its leading space being accepted.
    store.Sections["1"]["UsePitch"] = std::string("2");
    store.Sections["1"]["UseEnvBoin"] = std::string("256");  // lowest eight bits are 0
    store.Sections["1"]["UseEnvLong"] = std::string(" -1");
    store.Sections["1"]["EnvNoteVol_NoteNum1"] = std::string("35");
    store.Sections["1"]["EnvNoteVol_NoteNum2"] = std::string("x");
    store.Sections["1"]["TabIndex"] = std::string("1");
    TVetraSetting s;
    LoadSettings(store, s, "1");
    EXPECT_TRUE(s.UsePitch) << "\"2\" is on";
    EXPECT_FALSE(s.UseEnvBoin) << "256 has no bit in its lowest byte";
    EXPECT_TRUE(s.UseEnvLong);
    EXPECT_EQ(s.EnvNoteVol_NoteNum1, 35) << "a key index stored as text";
    EXPECT_EQ(s.EnvNoteVol_NoteNum2, 35) << "text that is no number gives the default";
    EXPECT_EQ(s.TabIndex, 1);

    StoreSettings(store, s, "1");
    // The switch was read as on, so the "2" is written back as "1".
    EXPECT_EQ(std::get<std::string>(store.Sections["1"].at("UsePitch")), "1");
    EXPECT_EQ(std::get<std::string>(store.Sections["1"].at("TabIndex")), "1") << "WriteInteger keeps text";
    EXPECT_EQ(std::get<std::string>(store.Sections["1"].at("EnvNoteVol_NoteNum1")), "35");
    // The section had no value of this name, so there was no text form to keep.
    EXPECT_EQ(std::get<int>(store.Sections["1"].at("EnvNoteVol_NoteNum3")), 23) << "new values are integers";
}

TEST(SettingsTest, AnEmptySectionCountsAsAbsent) {
    TMemoryStore store;
    // The map's operator[] creates the section without any value in it.
    store.Sections["1"];
    TStoreSession session(store);
    EXPECT_FALSE(store.SectionExists("1"));
    store.Sections["1"]["SettingName"] = std::string("a");
    EXPECT_TRUE(store.SectionExists("1"));
}

TEST(SettingsTest, ASwitchThatIsNoNumberStopsTheLoadThereAndClosesTheStore) {
    TMemoryStore store;
    store.Sections["Now"]["SettingName"] = std::string("mine");
    store.Sections["Now"]["UseEnvBoin"] = std::string("yes");
    store.Sections["Now"]["OnkaiLenUp"] = std::string("5");
    TVetraSetting s;
    // Both switches start opposite to their default of on, so a switch that was read turns true
    // and one that was not stays false.
    s.UsePitch = false;
    s.UseEnvPitch = false;
    try {
        LoadSettings(store, s, "Now");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("UseEnvBoin"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("yes"), std::string::npos);
    }
    // The error does not roll back the fields already read, so after a throw the record is a
    // mixture of loaded and earlier values.
    EXPECT_EQ(s.SettingName, "mine");
    EXPECT_TRUE(s.UsePitch) << "read before the fault";
    EXPECT_FALSE(s.UseEnvPitch) << "after the fault: unchanged";
    EXPECT_EQ(s.OnkaiLenUp, "80") << "after the fault: unchanged";
    EXPECT_FALSE(store.IsOpen);
}

TEST(SettingsTest, TextStoredAsIntegerIsAnError) {
    TMemoryStore store;
    // The reverse case is allowed, as an index stored as text is still read. An integer where a
    // text belongs is refused, even though 80 could be written as one.
    store.Sections["Now"]["OnkaiLenUp"] = 80;
    TVetraSetting s;
    EXPECT_THROW(LoadSettings(store, s, "Now"), std::runtime_error);
    EXPECT_FALSE(store.IsOpen);
}

}  // namespace
}  // namespace sorvane
