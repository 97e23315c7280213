// The real Linux window's buttons and keys: presets with their questions, OK,
// Cancel, Escape and Enter, a refused file, a failed write, and the pictures.
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "dialog_fixture.h"
#include "support/dialog_cases.h"

namespace sorvane::testing {
namespace {

TEST_F(QtDialogTest, PresetButtonsWithAnEmptyNameWarnAfterABeep) {
    OpenDialog();
    Type("cb_Preset", "");
    for (const char* button : {"btn_PreRead", "btn_PreWritec", "btn_PreDelete"}) {
        Ui.Events.clear();
        Click(button);
        EXPECT_EQ((std::vector<std::string>{"beep", "warn:プリセット名を入力してください。"}), Ui.Events) << button;
    }
    EXPECT_FALSE(SectionStored("1"));
}

TEST_F(QtDialogTest, PresetsAreSavedOverwrittenReadAndDeleted) {
    OpenDialog();
    Type("cb_Preset", "歌 1");
    Type("tb_OnkaiLenUp", "1500");
    Click("btn_PreWritec");  // leaving the box for the button corrects it first
    EXPECT_TRUE(Ui.Events.empty()) << "a new name is saved without a word";
    EXPECT_EQ("歌 1", Stored("1", "SettingName"));
    EXPECT_EQ("1000", Stored("1", "OnkaiLenUp"));
    EXPECT_EQ((std::vector<std::string>{"デフォルト", "歌 1"}), ComboItems("cb_Preset"));

    Type("tb_OnkaiLenUp", "300");
    Ui.Answers = {false};
    Click("btn_PreWritec");
    EXPECT_EQ((std::vector<std::string>{"beep", "ask:\"歌 1\" を上書しますか？"}), Ui.Events);
    EXPECT_EQ("1000", Stored("1", "OnkaiLenUp")) << "No keeps the preset";
    Ui.Events.clear();
    Ui.Answers = {true};
    Click("btn_PreWritec");
    EXPECT_EQ("300", Stored("1", "OnkaiLenUp"));

    PickPreset(0);  // デフォルト, from the list
    EXPECT_EQ("デフォルト", NativeText("cb_Preset"));
    Ui.Events.clear();
    Ui.Answers = {true};
    Click("btn_PreRead");
    EXPECT_EQ((std::vector<std::string>{"beep", "ask:\"デフォルト\" を読み込みますか？"}), Ui.Events);
    EXPECT_EQ("80", NativeText("tb_OnkaiLenUp")) << "the built-in default is shown";
    ExpectViewMatchesForm();

    Type("cb_Preset", "歌 1");
    Ui.Events.clear();
    Ui.Answers = {false};
    Click("btn_PreDelete");
    EXPECT_TRUE(SectionStored("1")) << "No deletes nothing";
    Ui.Events.clear();
    Ui.Answers = {true};
    Click("btn_PreDelete");
    EXPECT_EQ((std::vector<std::string>{"beep", "ask:\"歌 1\" を削除しますか？"}), Ui.Events);
    EXPECT_FALSE(SectionStored("1"));
    EXPECT_TRUE(SectionStored("0"));
    ExpectViewMatchesForm();
    EXPECT_TRUE(Window->IsOpen());
}

TEST_F(QtDialogTest, TheDefaultPresetCanBeNeitherOverwrittenNorDeleted) {
    OpenDialog();
    Type("cb_Preset", "デフォルト");
    Click("btn_PreWritec");
    Click("btn_PreDelete");
    EXPECT_EQ((std::vector<std::string>{"beep", "warn:デフォルトは上書できません。", "beep",
                                        "warn:デフォルトは削除できません。"}),
              Ui.Events);
    Type("cb_Preset", "無い名前");
    Ui.Events.clear();
    Click("btn_PreRead");
    EXPECT_EQ((std::vector<std::string>{"beep", "warn:プリセットが見つかりません。"}), Ui.Events);
}

TEST_F(QtDialogTest, ReadingAPresetShowsItsPage) {
    OpenDialog();
    ClickTab(1);
    Type("cb_Preset", "封筒");
    Click("btn_PreWritec");
    ClickTab(0);
    Ui.Answers = {true};
    Click("btn_PreRead");
    EXPECT_EQ(1, Window->Pages()->currentIndex());
    EXPECT_TRUE(IsShown("cb_UseEnvAttack"));
    EXPECT_FALSE(IsShown("cb_UsePitch"));
}

TEST_F(QtDialogTest, OkRewritesTheFileStoresNowAndCloses) {
    OpenDialog();
    Type("tb_OnkaiLenUp", "1500");
    Click("Button1");
    EXPECT_FALSE(Window->IsOpen());
    EXPECT_TRUE(Errors.empty());
    const std::string written = PluginBytes();
    EXPECT_NE(Original, written);
    EXPECT_NE(std::string::npos, written.find("[#0000]\r\n"));
    EXPECT_NE(std::string::npos, written.find("PBW="));
    EXPECT_EQ(std::string::npos, written.find("[#PREV]")) << "context notes are not written";
    EXPECT_EQ("Now", Stored("Now", "SettingName"));
    EXPECT_EQ("1000", Stored("Now", "OnkaiLenUp")) << "the box was corrected before OK ran";
}

class CancelLeavesEverything : public QtDialogTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(CancelLeavesEverything, FileAndStoreAsTheyWere) {
    OpenDialog();
    Type("tb_OnkaiLenUp", "300");
    if (GetParam().Way == TCancelWay::FrameCloseButton) {
        Window->close();
        Pump();
    } else {
        Click("Button2");
    }
    EXPECT_FALSE(Window->IsOpen());
    EXPECT_EQ(Original, PluginBytes());
    EXPECT_FALSE(SectionStored("Now"));
    EXPECT_TRUE(Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelLeavesEverything, ::testing::ValuesIn(CancelCases()),
                         [](const auto& row) { return CaseName(row.param); });

TEST_F(QtDialogTest, EscapeIsCancelWhereverTheFocusIs) {
    for (const char* focus : {"tb_OnkaiLenUp", "cb_Preset", "Button1", "cb_UsePitch", "db_PitchKey_1"}) {
        OpenDialog();
        if (std::string(focus) == "db_PitchKey_1") ClickTab(1);
        Type("tb_PhraseSpace", "900");
        FocusOn(focus);
        PressKey(Qt::Key_Escape);
        EXPECT_FALSE(Window->IsOpen()) << focus;
        EXPECT_EQ(Original, PluginBytes()) << focus;
        EXPECT_FALSE(SectionStored("Now")) << focus;
    }
}

TEST_F(QtDialogTest, EnterPressesNoButton) {
    OpenDialog();
    for (const char* focus : {"tb_OnkaiLenUp", "cb_Preset", "Button1", "cb_UsePitch"}) {
        FocusOn(focus);
        PressKey(Qt::Key_Return);
        PressKey(Qt::Key_Enter);
        EXPECT_TRUE(Window->IsOpen()) << focus;
    }
    EXPECT_EQ(Original, PluginBytes());
    EXPECT_FALSE(SectionStored("Now"));
    EXPECT_TRUE(Ui.Events.empty());
}

TEST_F(QtDialogTest, TheSpaceBarOnOkRunsIt) {
    OpenDialog();
    FocusOn("Button1");
    PressKey(Qt::Key_Space);
    EXPECT_FALSE(Window->IsOpen());
    EXPECT_TRUE(SectionStored("Now"));
}

// A song the document refuses: the reason is shown at start, and OK then
// leaves the file exactly as it was and only stores the settings.
TEST_F(QtDialogTest, ARefusedFileIsShownAndOkLeavesItUntouched) {
    const std::string refused = "[#SETTING]\r\nTempo=120\r\n[#0000]\r\nLength=480\r\nLyric=a\r\nNoteNum=C4\r\n";
    std::ofstream(std::filesystem::u8path(PluginPath), std::ios::binary) << refused;
    OpenDialog();
    ASSERT_EQ(1u, Ui.Events.size());
    EXPECT_EQ(0u, Ui.Events[0].rfind("warn:", 0));
    EXPECT_NE(std::string::npos, Ui.Events[0].find("NoteNum")) << Ui.Events[0];
    EXPECT_TRUE(Window->IsOpen()) << "the dialog opens all the same";
    Click("Button1");
    EXPECT_FALSE(Window->IsOpen());
    EXPECT_EQ(refused, PluginBytes());
    EXPECT_TRUE(SectionStored("Now"));
}

TEST_F(QtDialogTest, AFailedWriteIsShownOnceAndTheDialogStaysOpen) {
    OpenDialog();
    // The folder goes away under the loaded file: the new file cannot be made.
    std::filesystem::remove_all(std::filesystem::u8path(PluginPath).parent_path());
    Click("Button1");
    ASSERT_EQ(1u, Errors.size());
    EXPECT_FALSE(Errors[0].empty());
    EXPECT_TRUE(Window->IsOpen());
    EXPECT_FALSE(SectionStored("Now"));
    Click("Button2");  // the user can still cancel
    EXPECT_FALSE(Window->IsOpen());
}

// Saves a picture of each page beside the test program (named after the
// scale Qt draws at: QT_SCALE_FACTOR), for the README and to be looked at;
// the checks only make sure a real picture of the whole window was taken.
TEST_F(QtDialogTest, PicturesOfBothPages) {
    OpenDialog();
    const qreal scale = Window->devicePixelRatioF();
    const std::string suffix = "-" + std::to_string(qRound(scale * 100));  // linux-dialog-pitch-150.png
    const char* pages[] = {"pitch", "envelope"};
    for (int page = 0; page < 2; ++page) {
        ClickTab(page);
        Window->setFocus();  // no focus frame in the picture
        Pump();
        const QImage image = Window->grab().toImage();
        EXPECT_EQ(qRound(406 * scale), image.width());
        EXPECT_EQ(qRound(533 * scale), image.height());
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 8u) << "an empty picture";
        const std::string file = std::string("linux-dialog-") + pages[page] + suffix + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(file))) << file;
    }
}

}  // namespace
}  // namespace sorvane::testing
