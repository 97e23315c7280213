// The real window's buttons: presets with their questions, OK, Cancel, the
// keys that must do nothing, errors of a run, a DPI change and the pictures.
#include <set>

#include "dialog_fixture.h"
#include "support/dialog_cases.h"
#include "platform/win32/wide_string.h"
#include "window_capture.h"

namespace sorvane::testing {
namespace {

TEST_F(DialogTest, PresetButtonsWithAnEmptyNameWarnAfterABeep) {
    OpenDialog();
    Type("cb_Preset", L"");
    for (const char* button : {"btn_PreRead", "btn_PreWritec", "btn_PreDelete"}) {
        Ui.Events.clear();
        Click(button);
        EXPECT_EQ((std::vector<std::string>{"beep", "warn:プリセット名を入力してください。"}), Ui.Events)
            << button;
    }
    EXPECT_FALSE(SectionStored("1"));
}

TEST_F(DialogTest, PresetsAreSavedOverwrittenReadAndDeleted) {
    OpenDialog();
    Type("cb_Preset", L"歌 1");
    Type("tb_OnkaiLenUp", L"1500");
    Click("btn_PreWritec");  // leaving the box for the button corrects it first
    EXPECT_TRUE(Ui.Events.empty()) << "a new name is saved without a word";
    EXPECT_EQ("歌 1", Stored("1", "SettingName"));
    EXPECT_EQ("1000", Stored("1", "OnkaiLenUp"));
    EXPECT_EQ((std::vector<std::wstring>{L"デフォルト", L"歌 1"}), ComboItems("cb_Preset"));

    Type("tb_OnkaiLenUp", L"300");
    Ui.Answers = {false};
    Click("btn_PreWritec");
    EXPECT_EQ((std::vector<std::string>{"beep", "ask:\"歌 1\" を上書しますか？"}), Ui.Events);
    EXPECT_EQ("1000", Stored("1", "OnkaiLenUp")) << "No keeps the preset";
    Ui.Events.clear();
    Ui.Answers = {true};
    Click("btn_PreWritec");
    EXPECT_EQ("300", Stored("1", "OnkaiLenUp"));

    PickPreset(0);  // デフォルト, from the list
    EXPECT_EQ(L"デフォルト", NativeText("cb_Preset"));
    Ui.Events.clear();
    Ui.Answers = {true};
    Click("btn_PreRead");
    EXPECT_EQ((std::vector<std::string>{"beep", "ask:\"デフォルト\" を読み込みますか？"}), Ui.Events);
    EXPECT_EQ(L"80", NativeText("tb_OnkaiLenUp")) << "the built-in default is shown";
    ExpectViewMatchesForm();

    Type("cb_Preset", L"歌 1");
    Ui.Events.clear();
    Ui.Answers = {true};
    Click("btn_PreDelete");
    EXPECT_EQ((std::vector<std::string>{"beep", "ask:\"歌 1\" を削除しますか？"}), Ui.Events);
    EXPECT_FALSE(SectionStored("1"));
    EXPECT_TRUE(SectionStored("0"));
    ExpectViewMatchesForm();
    EXPECT_TRUE(Window->IsOpen());
}

TEST_F(DialogTest, ReadingAPresetShowsItsPage) {
    OpenDialog();
    ClickTab(1);
    Type("cb_Preset", L"封筒");
    Click("btn_PreWritec");
    ClickTab(0);
    Ui.Answers = {true};
    Click("btn_PreRead");
    EXPECT_EQ(1, TabCtrl_GetCurSel(Native("PageControl1")));
    EXPECT_TRUE(IsWindowVisible(Native("cb_UseEnvAttack")));
    EXPECT_FALSE(IsWindowVisible(Native("cb_UsePitch")));
}

TEST_F(DialogTest, OkRewritesTheFileStoresNowAndCloses) {
    OpenDialog();
    Type("tb_OnkaiLenUp", L"1500");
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

class CancelLeavesEverything : public DialogTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(CancelLeavesEverything, FileAndStoreAsTheyWere) {
    OpenDialog();
    Type("tb_OnkaiLenUp", L"300");
    if (GetParam().Way == TCancelWay::FrameCloseButton) {
        SendMessageW(Window->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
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

// The IME confirms a conversion with Enter: it must never press OK.
TEST_F(DialogTest, EnterDoesNothingByItself) {
    OpenDialog();
    Type("tb_OnkaiLenUp", L"1500");
    for (const char* focus : {"tb_OnkaiLenUp", "tb_PhraseSpace", "cb_Preset", "Button1", "cb_UsePitch", "PageControl1"}) {
        FocusOn(focus);
        PressKey(VK_RETURN);
        EXPECT_TRUE(Window->IsOpen()) << focus;
    }
    EXPECT_EQ(Original, PluginBytes());
    EXPECT_FALSE(SectionStored("Now"));
    EXPECT_TRUE(Ui.Events.empty());
}

TEST_F(DialogTest, EscapeCancelsFromAnyControl) {
    for (const char* focus : {"tb_OnkaiLenUp", "cb_Preset", "db_PitchKey_1", "Button1", "PageControl1"}) {
        OpenDialog();
        if (std::string(focus) == "db_PitchKey_1") ClickTab(1);
        Type("tb_PhraseSpace", L"150000");
        FocusOn(focus);
        PressKey(VK_ESCAPE);
        EXPECT_FALSE(Window->IsOpen()) << focus;
        EXPECT_EQ(Original, PluginBytes()) << focus;
        EXPECT_FALSE(SectionStored("Now")) << focus;
        EXPECT_TRUE(Errors.empty()) << focus;
        Window.reset();
        Form.reset();
    }
}

TEST_F(DialogTest, TheSpaceBarOnOkRunsIt) {
    OpenDialog();
    FocusOn("Button1");
    PressKey(VK_SPACE);
    EXPECT_FALSE(Window->IsOpen());
    EXPECT_TRUE(SectionStored("Now"));
}

TEST_F(DialogTest, AFailedWriteIsShownOnceAndTheDialogStaysOpen) {
    OpenDialog();
    // The folder goes away under the loaded file: the new file cannot be made.
    DeleteFileW(Utf8ToWide(PluginPath).c_str());
    ASSERT_TRUE(RemoveDirectoryW(Utf8ToWide(Folder).c_str()));
    Click("Button1");
    ASSERT_EQ(1u, Errors.size());
    // With the system's reason: 3, the path is not found.
    EXPECT_NE(std::string::npos, Errors[0].find("（エラー 3: ")) << Errors[0];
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
