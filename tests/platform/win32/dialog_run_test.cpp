// The real window's buttons: presets with their questions, OK, Cancel, the
// keys that must do nothing, errors of a run, a DPI change and the pictures.
#include <set>

#include "dialog_fixture.h"
#include "support/dialog_cases.h"
#include "support/dialog_scenarios.h"
#include "platform/win32/wide_string.h"
#include "window_capture.h"

namespace sorvane::testing {
namespace {

TEST_F(DialogTest, PresetButtonsWithAnEmptyNameWarnAfterABeep) { PresetButtonsWithAnEmptyNameWarnAfterABeep(*this); }

TEST_F(DialogTest, PresetsAreSavedOverwrittenReadAndDeleted) { PresetsAreSavedOverwrittenReadAndDeleted(*this); }

TEST_F(DialogTest, ReadingAPresetShowsItsPage) { ReadingAPresetShowsItsPage(*this); }

TEST_F(DialogTest, OkRewritesTheFileStoresNowAndCloses) { OkRewritesTheFileStoresNowAndCloses(*this); }

class CancelLeavesEverything : public DialogTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(CancelLeavesEverything, FileAndStoreAsTheyWere) { CancelLeavesFileAndStore(*this, GetParam().Way); }

INSTANTIATE_TEST_SUITE_P(Cases, CancelLeavesEverything, ::testing::ValuesIn(CancelCases()),
                         [](const auto& row) { return CaseName(row.param); });

TEST_F(DialogTest, EnterDoesNothingByItself) { EnterDoesNothingByItself(*this); }

TEST_F(DialogTest, EscapeCancelsFromAnyControl) { EscapeCancelsFromAnyControl(*this); }

// Escape in an opened key list only closes the list, as in every dialog;
// the next one cancels.
TEST_F(DialogTest, EscapeClosesAnOpenListFirst) {
    OpenDialog();
    ClickTab(1);
    FocusOn("db_PitchKey_1");
    SendMessageW(Native("db_PitchKey_1"), CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    ASSERT_TRUE(SendMessageW(Native("db_PitchKey_1"), CB_GETDROPPEDSTATE, 0, 0));
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(SendMessageW(Native("db_PitchKey_1"), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(Window->IsOpen());
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Window->IsOpen());
    EXPECT_EQ(Original, PluginBytes());
}

TEST_F(DialogTest, TheSpaceBarOnOkRunsIt) { TheSpaceBarOnOkRunsIt(*this); }

TEST_F(DialogTest, AFailedWriteIsShownOnceAndTheDialogStaysOpen) {
    OpenDialog();
    // The folder goes away under the loaded file: the new file cannot be made.
    DeleteFileW(Utf8ToWide(PluginPath).c_str());
    ASSERT_TRUE(RemoveDirectoryW(Utf8ToWide(Folder).c_str()));
    Click("Button1");
    ASSERT_EQ(1u, Errors.size());
    // Naming the file the user knows and the folder that is gone.
    EXPECT_EQ(0u, Errors[0].find("\"" + PluginPath + "\" を作れません: フォルダ \"" + Folder + "\" がありません。")) << Errors[0];
    EXPECT_TRUE(Window->IsOpen());
    EXPECT_FALSE(SectionStored("Now"));
    Click("Button2");  // the user can still cancel
    EXPECT_FALSE(Window->IsOpen());
}

TEST_F(DialogTest, AMonitorOfAnotherDpiScalesTheWholeDialog) {
    OpenDialog();
    constexpr UINT dpi = 144;  // 150 %
    RECT frame{};
    GetWindowRect(Window->Handle(), &frame);
    RECT suggested = frame;
    suggested.right = frame.left + MulDiv(frame.right - frame.left, 3, 2);
    suggested.bottom = frame.top + MulDiv(frame.bottom - frame.top, 3, 2);
    SendMessageW(Window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    EXPECT_EQ(dpi, Window->Dpi());
    for (const char* name : {"cb_UsePitch", "tb_OnkaiLenUp", "Button1", "tb_PhraseSpace"}) {
        const TControl& c = Form->Control(name);
        RECT r{};
        GetWindowRect(Native(name), &r);
        MapWindowPoints(nullptr, Window->Handle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_NEAR(c.Bounds.Left * 3 / 2, r.left, 1) << name;
        EXPECT_NEAR(c.Bounds.Top * 3 / 2, r.top, 1) << name;
        EXPECT_NEAR(c.Bounds.Width * 3 / 2, r.right - r.left, 1) << name;
    }
    auto font = reinterpret_cast<HFONT>(SendMessageW(Native("cb_UsePitch"), WM_GETFONT, 0, 0));
    LOGFONTW description{};
    GetObjectW(font, sizeof description, &description);
    EXPECT_EQ(-18, description.lfHeight);
    WritePng("dialog-pitch-150.png", CaptureWindow(Window->Handle()));  // to look at by eye
}

// Saves a picture of each page beside the test program, for the README; the
// checks only make sure a real picture of the whole window was taken.
TEST_F(DialogTest, PicturesOfBothPages) {
    OpenDialog();
    const char* files[] = {"dialog-pitch.png", "dialog-envelope.png"};
    for (int page = 0; page < 2; ++page) {
        ClickTab(page);
        SetFocus(nullptr);  // no focus frame in the picture
        RedrawWindow(Window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        Pump();
        const TRgbImage image = CaptureWindow(Window->Handle());
        RECT frame{};
        GetWindowRect(Window->Handle(), &frame);
        EXPECT_EQ(frame.right - frame.left, image.Width);
        EXPECT_EQ(frame.bottom - frame.top, image.Height);
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 2 < image.Pixels.size(); i += 3)
            colours.insert(image.Pixels[i] << 16 | image.Pixels[i + 1] << 8 | image.Pixels[i + 2]);
        EXPECT_GT(colours.size(), 8u) << "an empty picture";
        WritePng(files[page], image);
    }
}

}  // namespace
}  // namespace sorvane::testing
