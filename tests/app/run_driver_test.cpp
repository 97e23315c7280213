/*
 * Runs the whole dialog against a plug-in file in a temporary folder and checks what a press of OK
 * or cancel leaves behind: engine parameters, passes run, file bytes, stored sections and user
 * messages. A typical test starts the form, which loads the notes and shows the settings, then
 * changes controls and clicks Button1. The order matters: whatever the start should find must be
 * in the store or folder before it, and control values must be set after it. The tests also fix
 * the order inside OK: refusals come before any pass, the song is written next, and "Now" is
 * stored last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/form_fixture.h"
#include "app/ini_file_store.h"
#include "app/plugin_file.h"
#include "document/notes.h"
#include "document/read_error.h"
#include "engine/engine.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

using testing::TFormFixture;
using testing::TTempDir;
using Names = std::vector<std::string>;

// Compared as a whole list, so the order counts as much as the names. A pass added to the engine
// or moved within it has to be added or moved here too.
const Names kAllPasses = {"AnalyzePhrases",   "BuildPitchCurves",  "InitEnvelopes",
                          "SwellLongNotes",   "ApplyVowelVolume",  "ApplyPitchVolume",
                          "ApplyPhraseVolume", "ApplyNeighbourDiff", "ApplyEvenRepeats"};

// A dialog started on a plug-in file in a fresh folder.
struct TRunFixture {
    // Members are initialised in the order they are declared, not as listed here. Dir must exist
    // before Path is made by writing into it, and F needs the finished Path.
    explicit TRunFixture(const std::string& File = testing::SmallPluginFile())
        : Path(Dir.Write("plugin.tmp", File)), Original(File), F(Path) {}
    // Kept out of the constructor so that a test can fill the store or delete the file before the
    // form reads either.
    void Start() { F.Form.FormCreate(); }
    std::string FileNow() const { return Dir.Read("plugin.tmp"); }
    // Looks up with count, because the map's operator[] would create the section it is asked
    // about.
    bool Stored(const std::string& Section) { return F.Store.Sections.count(Section) > 0; }

    // Declared first and therefore destroyed last, so the folder outlives the form that works on a
    // file in it.
    TTempDir Dir;
    std::string Path;
    std::string Original;
    TFormFixture F;
};

// Section "0" is prepared with an old name and a value no setting uses, to tell a rebuilt section
// from one that was merely overwritten.
TEST(RunDriverTest, FirstRunShowsTheFactorySettingsAndRebuildsTheDefaultSection) {
    TRunFixture r;
    r.F.Store.Sections["0"]["SettingName"] = std::string("old");
    r.F.Store.Sections["0"]["Stray"] = std::string("x");
    r.Start();

    TVetraSetting shown;
    r.F.Form.FormToSetting(shown);
    EXPECT_EQ(shown, DefaultSettings("Now"));
    EXPECT_EQ(r.F.Form.cb_Preset.Items, (Names{"デフォルト"}));
    // The shown name is "Now", taken from the section for want of a stored one. No entry in the
    // list is called that, so nothing is selected.
    EXPECT_EQ(r.F.Form.cb_Preset.ItemIndex, -1);
    // Overwriting alone would leave Stray in place and give 62 values.
    EXPECT_EQ(r.F.Store.Sections["0"].size(), 61u) << "erased, then written afresh";
    TVetraSetting zero;
    LoadSettings(r.F.Store, zero, "0");
    TVetraSetting expected = DefaultSettings("0");
    expected.SettingName = "デフォルト";
    EXPECT_EQ(zero, expected);
    // Starting shows the settings without storing them; "Now" appears only after an OK.
    EXPECT_FALSE(r.Stored("Now"));
    EXPECT_EQ(r.F.Form.tb_AttPower.Fallback, 0) << "fallbacks stay the initial ones";
    EXPECT_TRUE(r.F.Ui.Events.empty());
    EXPECT_EQ(r.F.Form.Notes->Count, 6);
}

TEST(RunDriverTest, AStoredNowIsShownAndSelectsTheLastPresetOfItsName) {
    TRunFixture r;
    // Sections 1 and 3 share the name "mine". The default takes index 0 of the list, so section 3
    // sits at index 3, and a search that stopped at the first match would give 1.
    for (const char* section : {"1", "2", "3"}) {
        TVetraSetting p = DefaultSettings(section);
        p.SettingName = std::string(section) == "2" ? "other" : "mine";
        StoreSettings(r.F.Store, p, section);
    }
    TVetraSetting now = DefaultSettings("Now");
    now.SettingName = "mine";
    now.TabIndex = 1;
    now.YuriPow = "77";
    StoreSettings(r.F.Store, now, "Now");
    r.Start();

    EXPECT_EQ(r.F.Form.cb_Preset.Items, (Names{"デフォルト", "mine", "other", "mine"}));
    EXPECT_EQ(r.F.Form.cb_Preset.ItemIndex, 3);
    EXPECT_EQ(r.F.Form.tb_YuriPow.Text, "77");
    EXPECT_EQ(r.F.Form.PageControl1.ItemIndex, 1);
}

// What each check box decides: its group's parameters written (or zeroed)
// and its pass run, or the engine's own values kept and the pass skipped.
struct TBoxRow {
    const char* Box;
    const char* Pass;  // empty for the pitch sub-features, which share BuildPitchCurves
    // Called after OK with the engine as the run left it and the state the box had.
    std::function<void(const TUtauVetra&, bool)> Expect;
};

// The tolerance absorbs rounding, since percentages reach the engine as ratios and some are
// divided by each other.
void Near(double Actual, double Expected, const char* What) { EXPECT_NEAR(Actual, Expected, 1e-9) << What; }

std::vector<TBoxRow> BoxRows() {
    // The engine's own values, which a clear volume box leaves in place.
    const auto engine = std::make_shared<const TUtauVetra>();
    return {
        {"cb_UsePitch", "BuildPitchCurves",
         [=](const TUtauVetra& e, bool on) {
             Near(e.OnkaiLenUp, on ? 80 : engine->OnkaiLenUp, "OnkaiLenUp");
             Near(e.OnkaiStartUp, on ? -40 : engine->OnkaiStartUp, "OnkaiStartUp");
             Near(e.OnkaiLenDown, on ? 100 : engine->OnkaiLenDown, "OnkaiLenDown");
             Near(e.OnkaiStartDown, on ? -100 : engine->OnkaiStartDown, "OnkaiStartDown");
             Near(e.OverPowUp, on ? 20 : engine->OverPowUp, "OverPowUp, untouched when pitch is off");
         }},
        {"cb_UsePitOver", "",
         [](const TUtauVetra& e, bool on) {
             // A clear sub-feature gives zero and not the engine's own value. BuildPitchCurves
             // still runs here, because cb_UsePitch stays checked.
             Near(e.OverPowUp, on ? 20 : 0, "OverPowUp");
             Near(e.OverPowDown, on ? -30 : 0, "OverPowDown");
         }},
        {"cb_UsePitPrep", "",
         [](const TUtauVetra& e, bool on) {
             Near(e.PrepLen, on ? 80 : 0, "PrepLen");
             Near(e.PrepPowUp, on ? -20 : 0, "PrepPowUp");
             Near(e.PrepPowDown, on ? -7 : 0, "PrepPowDown");
         }},
        {"cb_UsePitPhrase", "",
         [](const TUtauVetra& e, bool on) {
             Near(e.PhrasePow, on ? -200 : 0, "PhrasePow");
             Near(e.PhraseLen, on ? 300 : 0, "PhraseLen");
         }},
        {"cb_UsePitNote", "",
         [](const TUtauVetra& e, bool on) {
             Near(e.NoteLen, on ? 80 : 0, "NoteLen");
             Near(e.NotePow, on ? -100 : 0, "NotePow");
         }},
        {"cb_UsePitNomal", "",
         [](const TUtauVetra& e, bool on) {
             // Clear does not mean zero throughout this group: GensuiCycle goes to 1.0, and the
             // two cycles YuriCycle and NomalCycle are written the same either way.
             Near(e.PitchCenter, on ? -1.0 : 0, "PitchCenter");
             Near(e.YuriPow, on ? 30 : 0, "YuriPow");
             Near(e.YuriCycle, 100, "YuriCycle keeps the dialog's value");
             Near(e.GensuiPow, on ? 0.7 : 0, "GensuiPow");
             Near(e.GensuiCycle, on ? 0.7 : 1.0, "GensuiCycle");
             Near(e.NomalPow, on ? 10 : 0, "NomalPow");
             Near(e.NomalCycle, 250, "NomalCycle keeps the dialog's value");
         }},
        {"cb_UseEnvAttack", "InitEnvelopes",
         [=](const TUtauVetra& e, bool on) {
             Near(e.EnvAttackVol, on ? 1.1 : engine->EnvAttackVol, "EnvAttackVol");
             Near(e.EnvAttackBand, on ? 25 : engine->EnvAttackBand, "EnvAttackBand");
             Near(e.EnvAttackStart, on ? -35 : engine->EnvAttackStart, "EnvAttackStart");
         }},
        {"cb_UseEnvLong", "SwellLongNotes",
         [=](const TUtauVetra& e, bool on) {
             Near(e.LongNoteLength, on ? 960 : engine->LongNoteLength, "LongNoteLength");
             Near(e.EnvLongPreVol, on ? 0.7 : engine->EnvLongPreVol, "EnvLongPreVol");
             Near(e.EnvLongVol, on ? 1.1 : engine->EnvLongVol, "EnvLongVol");
         }},
        {"cb_UseEnvBoin", "ApplyVowelVolume",
         [=](const TUtauVetra& e, bool on) {
             // Index 0 stands for no vowel and has no dialog value, so the loop starts at 1. The
             // 1.2 there is the "120" that RunSettings puts into EnvBoinVol_A.
             const double dialog[] = {1.0, 1.2, 0.7, 0.75, 0.7, 0.9, 0.5};
             for (std::size_t v = 1; v < 7; ++v) Near(e.EnvBoinVol[v], on ? dialog[v] : engine->EnvBoinVol[v], "vowel");
             Near(e.EnvBoinVol[0], 1.0, "no vowel");
         }},
        {"cb_UseEnvPitch", "ApplyPitchVolume",
         [=](const TUtauVetra& e, bool on) {
             // After the pass the points are in key order; these keys already are.
             const int keys[] = {0, 3600, 7200, 8400, 12000};
             // Ratios belong to the keys at the same index. The default list indices 71, 35 and 23
             // come out as the middle keys 3600, 7200 and 8400: a higher index is a lower key, 100
             // per step.
             const double ratios[] = {0.1, 0.7, 1.1, 0.7, 0.1};
             for (std::size_t k = 0; k < 5; ++k) {
                 EXPECT_EQ(e.EnvNoteVol[k].Key, on ? keys[k] : engine->EnvNoteVol[k].Key) << k;
                 Near(e.EnvNoteVol[k].Ratio, on ? ratios[k] : engine->EnvNoteVol[k].Ratio, "key ratio");
             }
         }},
        {"cb_UseEnvPhrase", "ApplyPhraseVolume",
         [=](const TUtauVetra& e, bool on) {
             Near(e.EnvPhraseMinVol, on ? 0.8 : engine->EnvPhraseMinVol, "EnvPhraseMinVol");
             Near(e.EnvPhraseMaxVol, on ? 1.1 : engine->EnvPhraseMaxVol, "EnvPhraseMaxVol");
             // Head and foot are held relative to the minimum volume: 100 percent over 80 gives
             // 1.25, and 90 over 80 gives 1.125. A minimum of zero would make this a division by
             // zero, which is why OK refuses it.
             Near(e.EnvPhraseHeadVol, on ? 1.0 / 0.8 : engine->EnvPhraseHeadVol, "EnvPhraseHeadVol");
             Near(e.EnvPhraseFootVol, on ? 0.9 / 0.8 : engine->EnvPhraseFootVol, "EnvPhraseFootVol");
         }},
        {"cb_UseEnvDiff", "ApplyNeighbourDiff",
         [=](const TUtauVetra& e, bool on) { Near(e.EnvNumDiffVol, on ? 0.1 : engine->EnvNumDiffVol, "EnvNumDiffVol"); }},
        {"cb_UseEnvGuusuu", "ApplyEvenRepeats",
         [=](const TUtauVetra& e, bool on) { Near(e.EnvGuusuuVol, on ? 0.8 : engine->EnvGuusuuVol, "EnvGuusuuVol"); }},
    };
}

// The settings the OK runs below start from: the defaults, with the values
// that equal the engine's own changed so that writing them shows.
TVetraSetting RunSettings() {
    TVetraSetting s = DefaultSettings("Now");
    s.PrepPowDown = "-7";
    s.EnvAttackStart = "-35";
    s.EnvAttackBand = "25";
    s.EnvBoinVol_A = "120";
    s.EnvPhraseFootVol = "90";
    return s;
}

// Thirteen rows in two states make 26 runs, each with its own fixture, because a run changes the
// file, the store and the engine's parameters.
TEST(RunDriverTest, EachCheckBoxWritesItsGroupAndRunsItsPassOrNot) {
    for (const TBoxRow& row : BoxRows()) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(row.Box) + (on ? " checked" : " clear"));
            TRunFixture r;
            r.Start();
            // Has to follow Start, which puts its own settings on the form, and precede SetCheck,
            // since it sets the check boxes as well.
            r.F.Form.SettingToForm(RunSettings());
            r.F.SetCheck(row.Box, on);
            r.F.Click("Button1");
            ASSERT_TRUE(r.F.Form.CloseRequested());
            const Names& passes = r.F.Form.LastRun().Passes;
            EXPECT_EQ(passes.front(), "AnalyzePhrases");
            // An empty Pass marks a pitch sub-feature, which has no pass of its own to count.
            if (*row.Pass) {
                EXPECT_EQ(std::count(passes.begin(), passes.end(), row.Pass), on ? 1 : 0);
            }
            // PhraseSpace belongs to no check box and is written in both states.
            Near(r.F.Form.Engine->PhraseSpace, 200, "PhraseSpace");
            row.Expect(*r.F.Form.Engine, on);
            EXPECT_TRUE(r.F.Ui.Events.empty());
        }
    }
}

TEST(RunDriverTest, OkRunsEveryPassInOrderWritesTheFileAndStoresNow) {
    TRunFixture r;
    r.Start();
    r.F.Form.SetText(r.F.Form.cb_Preset, "after OK");
    r.F.Click("Button1");
    // The factory settings have all the pass switches on, so an unchanged dialog runs the full
    // list.
    EXPECT_EQ(r.F.Form.LastRun().Passes, kAllPasses);
    EXPECT_EQ(r.F.Form.LastRun().NotesTuned, 6);
    EXPECT_TRUE(r.F.Form.LastRun().Written);
    EXPECT_NE(r.FileNow(), r.Original);
    EXPECT_NE(r.FileNow().find("[#0006]"), std::string::npos);
    EXPECT_EQ(r.FileNow().find("[#PREV]"), std::string::npos) << "context notes are not written back";
    TVetraSetting now;
    LoadSettings(r.F.Store, now, "Now");
    EXPECT_EQ(now.SettingName, "after OK");
    EXPECT_TRUE(r.F.Form.CloseRequested());
}

TEST(RunDriverTest, OkWithEveryBoxClearStillAnalysesWritesAndStores) {
    TRunFixture r;
    r.Start();
    TVetraSetting s = RunSettings();
    // The pitch sub-switches keep their values from RunSettings. With UsePitch off they must not
    // bring BuildPitchCurves back.
    s.UsePitch = s.UseEnvInit = s.UseEnvBoin = s.UseEnvPitch = s.UseEnvPhrase = s.UseEnvLong = s.UseEnvDiff =
        s.UseEnvGuusuu = false;
    r.F.Form.SettingToForm(s);
    r.F.Click("Button1");
    EXPECT_EQ(r.F.Form.LastRun().Passes, (Names{"AnalyzePhrases"}));
    EXPECT_TRUE(r.F.Form.LastRun().Written);
    EXPECT_TRUE(r.Stored("Now"));
}

TEST(RunDriverTest, TheEngineGetsEveryValueClampedIntoItsBoxRange) {
    TRunFixture r;
    r.Start();
    TVetraSetting s = RunSettings();
    // The form accepts these texts as they are; the limits apply when OK reads the boxes. So
    // 999999 becomes 100000, 3 becomes 5 and -40 becomes 0.
    s.YuriCycle = "999999";   // stored outside the range, never left by the user
    s.PhraseSpace = "3";
    s.OverPowUp = "12.5";     // no integer: the box's fallback, 100
    s.EnvGuusuuVol = "-40";
    r.F.Form.SettingToForm(s);
    // 500 is cut to 100 percent, hence the 1.0 below, although no leaving of the box has corrected
    // the text.
    r.F.Form.TextChanged(r.F.Index("tb_Diff"), "500");  // typed, focus still in the box
    r.F.Click("Button1");
    const TUtauVetra& e = *r.F.Form.Engine;
    Near(e.YuriCycle, 100000, "YuriCycle");
    Near(e.PhraseSpace, 5, "PhraseSpace");
    Near(e.OverPowUp, 100, "OverPowUp");
    Near(e.EnvGuusuuVol, 0, "EnvGuusuuVol");
    Near(e.EnvNumDiffVol, 1.0, "EnvNumDiffVol");
    TVetraSetting now;
    LoadSettings(r.F.Store, now, "Now");
    EXPECT_EQ(now.YuriCycle, "999999") << "the store keeps the text as shown";
}

TEST(RunDriverTest, AKeyListWithNothingSelectedGivesItsDefaultKey) {
    TRunFixture r;
    r.Start();
    TVetraSetting s = RunSettings();
    // Index 99 selects no entry, so the engine gets the key of the default index 35, which is
    // 7200.
    s.EnvNoteVol_NoteNum2 = 99;
    r.F.Form.SettingToForm(s);
    r.F.Click("Button1");
    EXPECT_EQ(r.F.Form.Engine->EnvNoteVol[2].Key, 7200);
}

TEST(RunDriverTest, APhraseMinimumOfZeroIsRefusedBeforeAnyPass) {
    TRunFixture r;
    r.Start();
    r.F.Enter("tb_PhraseMin", "0");
    r.F.Click("Button1");
    // The beep comes before the message, and the list comparison fixes that order.
    EXPECT_EQ(r.F.Ui.Events, (Names{"beep", "warn:両裾は1%以上にしてください。"}));
    EXPECT_FALSE(r.F.Form.CloseRequested());
    EXPECT_TRUE(r.F.Form.LastRun().Passes.empty());
    EXPECT_EQ(r.FileNow(), r.Original);
    EXPECT_FALSE(r.Stored("Now"));

    r.F.SetCheck("cb_UseEnvPhrase", false);  // the phrase pass will not run: nothing to refuse
    r.F.Click("Button1");
    EXPECT_TRUE(r.F.Form.CloseRequested());
    // Events are not cleared between the clicks: these are the two from the refusal, and the
    // second OK added none.
    EXPECT_EQ(r.F.Ui.Events.size(), 2u);
}

// A name with a bare CR (a store edited by hand) could not be stored as
// "Now" after the song was written: OK refuses it before anything changes.
TEST(RunDriverTest, ATextNoStoreKeepsIsRefusedBeforeTheSongIsWritten) {
    TRunFixture r;
    r.Start();
    r.F.Enter("cb_Preset", "a\rb");
    r.F.Click("Button1");
    // Stops the test here if an event is missing, as the next lines index into the list.
    ASSERT_EQ(r.F.Ui.Events.size(), 2u);
    EXPECT_EQ(r.F.Ui.Events[0], "beep");
    // The message names the setting by its caption in the dialog, so the user can find the box.
    EXPECT_NE(r.F.Ui.Events[1].find("「設定名」"), std::string::npos) << r.F.Ui.Events[1];
    EXPECT_FALSE(r.F.Form.CloseRequested());
    EXPECT_EQ(r.FileNow(), r.Original);
    EXPECT_FALSE(r.Stored("Now"));
}

TEST(RunDriverTest, AnEmptyDocumentWritesNothingButStoresNowAndCloses) {
    const std::pair<const char*, const char*> cases[] = {
        {"a setting section and no note", "[#SETTING]\r\nTempo=120\r\n"},
        {"only context notes", "[#SETTING]\r\nTempo=120\r\n[#PREV]\r\nLength=480\r\nLyric=R\r\nNoteNum=60\r\n"},
        {"no setting section", "nothing here\r\n"},
    };
    // None of the three files holds a note to tune. That is no failure: the file keeps its bytes
    // and Written stays false, yet OK finishes as usual.
    for (const auto& [proves, file] : cases) {
        TRunFixture r(file);
        r.Start();
        r.F.Click("Button1");
        EXPECT_EQ(r.FileNow(), file) << proves;
        EXPECT_FALSE(r.F.Form.LastRun().Written) << proves;
        EXPECT_TRUE(r.Stored("Now")) << proves;
        EXPECT_TRUE(r.F.Form.CloseRequested()) << proves;
    }
}

TEST(RunDriverTest, AMissingFileIsReportedAndOkCreatesNoFile) {
    TRunFixture r;
    // Removed before Start, since the form loads the file when it is created. The path is held as
    // UTF-8, hence u8path.
    std::filesystem::remove(std::filesystem::u8path(r.Path));
    r.Start();
    ASSERT_EQ(r.F.Ui.Events.size(), 1u);
    // rfind with position 0 tests only whether the message begins with this text; more may follow
    // it.
    EXPECT_EQ(r.F.Ui.Events[0].rfind("warn:データがありません。\n\"" + r.Path + "\" が見つかりません。", 0), 0u)
        << r.F.Ui.Events[0];
    r.F.Click("Button1");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(r.Path)));
    EXPECT_TRUE(r.Stored("Now"));
}

TEST(RunDriverTest, AFileThatCannotBeReadIsReportedAndNeverWritten) {
    // The argument makes a file whose Tempo is refused, as the message checked below shows.
    TRunFixture r(testing::SmallPluginFile("0"));
    r.Start();
    ASSERT_EQ(r.F.Ui.Events.size(), 1u);
    EXPECT_NE(r.F.Ui.Events[0].find("Tempo"), std::string::npos) << r.F.Ui.Events[0];
    EXPECT_TRUE(r.F.Form.LoadFailed());
    EXPECT_EQ(r.F.Form.Notes->Count, 0);
    // OK after a failed load must not replace the song with the empty document now in memory.
    r.F.Click("Button1");
    EXPECT_EQ(r.FileNow(), r.Original);
}

// The user is told which note to mend, as the editor shows it, and that the
// song was left as it was.
TEST(RunDriverTest, ARefusedNoteIsNamedAsTheEditorShowsIt) {
    std::string file = testing::SmallPluginFile();
    // The 10 is the length of "Length=960"; the new value ends in the letter o, not a zero. Should
    // the fixture lose that text, replace throws instead of testing an unchanged file.
    file.replace(file.find("Length=960"), 10, "Length=96o");
    TRunFixture r(file);
    r.Start();
    ASSERT_EQ(r.F.Ui.Events.size(), 1u);
    const std::string& said = r.F.Ui.Events[0];
    EXPECT_NE(said.find(" 行目: Length の値 \"96o\""), std::string::npos) << said;
    EXPECT_NE(said.find("\n音符: [#0002]「ka」\n曲は変更されていません。"), std::string::npos) << said;
    EXPECT_TRUE(r.F.Form.LoadFailed());
}

TEST(RunDriverTest, AfterAFailedWriteTheDialogStaysOpenAndTheNextOkStartsFromTheFile) {
    // One undisturbed run provides the bytes that a song tuned exactly once should have.
    TRunFixture reference;
    reference.Start();
    reference.F.Click("Button1");
    const std::string tunedOnce = reference.FileNow();

    TRunFixture r;
    r.Start();
    // The path turns into a folder that holds something: replacing it fails.
    const std::filesystem::path path = std::filesystem::u8path(r.Path);
    std::filesystem::remove(path);
    r.Dir.Write("plugin.tmp/blocker", "x");
    r.F.Click("Button1");
    ASSERT_EQ(r.F.Ui.Events.size(), 1u) << "the write error is shown";
    EXPECT_FALSE(r.F.Form.CloseRequested());
    // The store is written after the song, so a failed write leaves no "Now" behind.
    EXPECT_FALSE(r.Stored("Now"));

    // The folder is not empty, so plain remove would fail.
    std::filesystem::remove_all(path);
    r.Dir.Write("plugin.tmp", r.Original);
    // If the passes worked on the notes the failed attempt had already tuned, they would be tuned
    // twice and the bytes would differ from tunedOnce.
    r.F.Click("Button1");
    EXPECT_TRUE(r.F.Form.CloseRequested());
    EXPECT_EQ(r.FileNow(), tunedOnce) << "the passes ran once over the notes as loaded";
}

TEST(RunDriverTest, AStoreThatFailsAfterTheWriteIsReportedAndTheDialogCloses) {
    TRunFixture r;
    r.Start();
    // Set after Start, which needs the store itself to read the settings and rebuild the default
    // section.
    r.F.Store.FailOpen = true;
    r.F.Click("Button1");
    EXPECT_EQ(r.F.Ui.Events, (Names{"warn:store refused"}));
    EXPECT_TRUE(r.F.Form.LastRun().Written);
    EXPECT_TRUE(r.F.Form.CloseRequested()) << "the file is tuned: a second OK would tune it twice";
}

TEST(RunDriverTest, CancelLeavesTheFileAndTheStoreByteForByte) {
    // The dialog can be left by the window frame or by Button2, and both have to discard the
    // edits.
    for (bool frame : {false, true}) {
        TTempDir dir;
        const std::string plugin = dir.Write("plugin.tmp", testing::SmallPluginFile());
        // A real ini file takes the place of the memory store, so that the bytes on disk can be
        // compared.
        TIniFileStore store((dir.Path / "settings.ini").u8string());
        testing::TRecordingUi ui;
        testing::TPlatformDecoder decoder;
        TForm1 form(ui, decoder, store, plugin);
        form.FormCreate();
        // Taken after FormCreate, because starting already writes the default section; only later
        // changes would count against cancel.
        const std::string storeAfterStart = dir.Read("settings.ini");
        form.SetText(form.tb_Guusuu, "3");
        form.SetChecked(form.cb_UsePitch, false);
        if (frame) form.CloseClicked();
        else form.ButtonClicked(form.IndexOf("Button2"));
        EXPECT_TRUE(form.CloseRequested());
        EXPECT_EQ(dir.Read("plugin.tmp"), testing::SmallPluginFile());
        EXPECT_EQ(dir.Read("settings.ini"), storeAfterStart);
        EXPECT_EQ(storeAfterStart.find("[Now]"), std::string::npos);
    }
}

}  // namespace
}  // namespace sorvane
