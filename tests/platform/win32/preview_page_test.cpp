// The preview page of the real dialog: it opens on the selection, follows a
// change of a setting after a moment, and the wheel moves it.
#include <fstream>
#include <set>
#include <sstream>

#include "dialog_fixture.h"
#include "support/dialog_scenarios.h"
#include "platform/win32/wide_string.h"
#include "png_writer.h"
#include "window_capture.h"

namespace sorvane::testing {
namespace {

// The bundled sample song with its voicebank, over the fixture's file.
void UseSampleSong(DialogTest& T) {
    const std::string samples = std::string(SORVANE_FIXTURES) + "/../../samples";
    std::ifstream in(samples + "/sakura.tmp", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string song = bytes.str();
    const std::size_t at = song.find("@SAMPLES@");
    ASSERT_NE(std::string::npos, at) << "sample song not found";
    song.replace(at, 9, samples);
    std::ofstream(Utf8ToWide(T.PluginPath).c_str(), std::ios::binary) << song;
    T.Original = song;
}

// Waits for the timer that redraws the picture after a change.
void WaitForPicture(DialogTest& T, unsigned long Before) {
    for (int i = 0; i < 100 && T.Form->PaintBox1.Revision == Before; ++i) {
        Sleep(20);
        T.Pump();
    }
    UpdateWindow(T.Window->Handle());
    RedrawWindow(T.Window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    T.Pump();
}

TRgbImage CanvasPicture(DialogTest& T) {
    SetFocus(nullptr);  // no focus frame in the picture
    RedrawWindow(T.Window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    T.Pump();
    return CaptureWindow(T.Window->Handle());
}

std::size_t Colours(const TRgbImage& Image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < Image.Pixels.size(); i += 3)
        colours.insert(Image.Pixels[i] << 16 | Image.Pixels[i + 1] << 8 | Image.Pixels[i + 2]);
    return colours.size();
}

TEST_F(DialogTest, ThePreviewPageFollowsASettingAndTheWheel) {
    UseSampleSong(*this);
    ThePreviewPageOpensOnTheWholeSelection(*this);
    const TRgbImage before = CanvasPicture(*this);
    EXPECT_GT(Colours(before), 20u) << "an empty picture";
    WritePng("dialog-preview.png", before);  // to look at by eye, and for the README

    // A setting changed on the first page: the pitch is no longer tuned.
    ClickTab(0);
    const unsigned long drawn = Form->PaintBox1.Revision;
    Click("cb_UsePitch");
    ClickTab(2);
    WaitForPicture(*this, drawn);
    EXPECT_GT(Form->PaintBox1.Revision, drawn) << "redrawn after the change";
    const TRgbImage after = CanvasPicture(*this);
    ASSERT_EQ(before.Pixels.size(), after.Pixels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.Pixels.size(); ++i) differing += before.Pixels[i] != after.Pixels[i] ? 1 : 0;
    EXPECT_GT(differing, 1000u) << "the tuned curve is gone from the picture";
    EXPECT_EQ(Form->ShownPreview().TunedPitch, Form->ShownPreview().LoadedPitch);

    // Ctrl+wheel over the picture zooms at the mouse, the wheel scrolls, 全体 fits again.
    const TPlotView whole = Form->PreviewView();
    HWND canvas = Native("PaintBox1");
    RECT area{};
    GetWindowRect(canvas, &area);
    const LPARAM middle = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    SendMessageW(Window->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 2 * WHEEL_DELTA), middle);
    Pump();
    const TPlotView zoomed = Form->PreviewView();
    EXPECT_NEAR((zoomed.EndMs - zoomed.StartMs) / (whole.EndMs - whole.StartMs), 0.75 * 0.75, 1e-9);
    SendMessageW(canvas, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), middle);
    Pump();
    EXPECT_GT(Form->PreviewView().StartMs, zoomed.StartMs) << "turned towards the user: later in time";
    ThePreviewAllButtonFitsAgain(*this, whole);

    // The mouse over the middle of the first sung note names it.
    UpdateWindow(canvas);
    const TPreviewNote* note = FirstSungNote(Form->ShownPreview());
    ASSERT_NE(nullptr, note);
    const TPlotScene scene = Form->PreviewScene(area.right - area.left, area.bottom - area.top, 1.0);
    const double x = NoteMiddleX(scene, *note, whole);
    SendMessageW(canvas, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<int>(x), (area.bottom - area.top) / 2));
    EXPECT_EQ(HoverText(*note), Form->PreviewHover());
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Original, PluginBytes()) << "nothing is written before OK";
}

TEST_F(DialogTest, PictureOfThePreviewAt144Dpi) {
    UseSampleSong(*this);
    OpenDialog();
    RECT frame{};
    GetWindowRect(Window->Handle(), &frame);
    RECT suggested = frame;
    suggested.right = frame.left + MulDiv(frame.right - frame.left, 3, 2);
    suggested.bottom = frame.top + MulDiv(frame.bottom - frame.top, 3, 2);
    SendMessageW(Window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    ClickTab(2);
    const TRgbImage image = CanvasPicture(*this);
    EXPECT_GT(Colours(image), 20u);
    WritePng("dialog-preview-150.png", image);  // to look at by eye (docs/ holds one made at a system DPI of 144)
}

RECT PlaceIn(HWND Window, HWND Native) {
    RECT r{};
    GetWindowRect(Native, &r);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(DialogTest, ALargerWindowGrowsThePreviewAndKeepsTheSettingsInPlace) {
    OpenDialog();
    ClickTab(2);
    HWND window = Window->Handle();
    const RECT box = PlaceIn(window, Native("cb_UsePitch"));
    const RECT ok = PlaceIn(window, Native("Button1"));
    const RECT picture = PlaceIn(window, Native("PaintBox1"));
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top + 150,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(406 + 200, client.right);
    ASSERT_EQ(553 + 150, client.bottom);
    const RECT boxNow = PlaceIn(window, Native("cb_UsePitch"));
    EXPECT_EQ(box.left, boxNow.left);
    EXPECT_EQ(box.top, boxNow.top) << "the settings pages keep their layout";
    const RECT okNow = PlaceIn(window, Native("Button1"));
    EXPECT_EQ(ok.left + 200, okNow.left);
    EXPECT_EQ(ok.top + 150, okNow.top);
    const RECT pictureNow = PlaceIn(window, Native("PaintBox1"));
    EXPECT_EQ(picture.right - picture.left + 200, pictureNow.right - pictureNow.left);
    EXPECT_EQ(picture.bottom - picture.top + 150, pictureNow.bottom - pictureNow.top);
    WritePng("dialog-preview-large.png", CanvasPicture(*this));  // to look at by eye

    // Never smaller than the design size.
    SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    GetClientRect(window, &client);
    EXPECT_EQ(406, client.right);
    EXPECT_EQ(553, client.bottom);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top + 150,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump();

    // OK remembers the size beside the settings; the next start opens with it.
    Click("Button1");
    {
        TStoreSession session(*Store);
        EXPECT_EQ(606, Store->ReadInteger("Window", "ClientWidth", 0));
        EXPECT_EQ(703, Store->ReadInteger("Window", "ClientHeight", 0));
    }
    Window.reset();
    OpenDialog();
    GetClientRect(Window->Handle(), &client);
    EXPECT_EQ(606, client.right);
    EXPECT_EQ(703, client.bottom);
}

}  // namespace
}  // namespace sorvane::testing
