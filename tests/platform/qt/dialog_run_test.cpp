// The real Linux window's buttons and keys: presets with their questions, OK,
// Cancel, Escape and Enter, a refused file, a failed write, and the pictures.
#include <QAbstractItemView>
#include <QComboBox>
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
#include "support/dialog_scenarios.h"

namespace sorvane::testing {
namespace {

TEST_F(QtDialogTest, PresetButtonsWithAnEmptyNameWarnAfterABeep) { PresetButtonsWithAnEmptyNameWarnAfterABeep(*this); }

TEST_F(QtDialogTest, PresetsAreSavedOverwrittenReadAndDeleted) { PresetsAreSavedOverwrittenReadAndDeleted(*this); }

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

TEST_F(QtDialogTest, ReadingAPresetShowsItsPage) { ReadingAPresetShowsItsPage(*this); }

TEST_F(QtDialogTest, OkRewritesTheFileStoresNowAndCloses) { OkRewritesTheFileStoresNowAndCloses(*this); }

class CancelLeavesEverything : public QtDialogTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(CancelLeavesEverything, FileAndStoreAsTheyWere) { CancelLeavesFileAndStore(*this, GetParam().Way); }

INSTANTIATE_TEST_SUITE_P(Cases, CancelLeavesEverything, ::testing::ValuesIn(CancelCases()),
                         [](const auto& row) { return CaseName(row.param); });

TEST_F(QtDialogTest, EscapeCancelsFromAnyControl) { EscapeCancelsFromAnyControl(*this); }

// Escape in an opened key list only closes the list, as in every dialog;
// the next one cancels.
TEST_F(QtDialogTest, EscapeClosesAnOpenListFirst) {
    OpenDialog();
    ClickTab(1);
    auto* list = static_cast<QComboBox*>(Native("db_PitchKey_1"));
    list->setFocus(Qt::TabFocusReason);
    list->showPopup();
    Pump();
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Escape);  // where the open list has the keyboard
    Pump();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(Window->IsOpen());
    PressEscape();
    EXPECT_FALSE(Window->IsOpen());
    EXPECT_EQ(Original, PluginBytes());
}

TEST_F(QtDialogTest, EnterDoesNothingByItself) { EnterDoesNothingByItself(*this); }

TEST_F(QtDialogTest, TheSpaceBarOnOkRunsIt) { TheSpaceBarOnOkRunsIt(*this); }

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
        EXPECT_EQ(qRound(553 * scale), image.height());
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
