// The program's own message box, as a user on any system locale sees it.
#include "platform/win32/message_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/dialog_font.h"
#include "platform/win32/ui_services_win32.h"
#include "platform/win32/wide_string.h"
#include "png_writer.h"
#include "window_capture.h"

namespace sorvane {
namespace {

std::wstring TextOf(HWND Window) {
    wchar_t text[512] = {};
    GetWindowTextW(Window, text, 512);
    return text;
}

struct TSeenBox {
    std::wstring Caption;
    std::vector<std::wstring> Texts;    // the static texts, in order
    std::vector<std::wstring> Buttons;  // the button captions, in order
    LOGFONTW Font{};
    bool AllGlyphsDrawn = false;        // every character of the texts is in the font
    bool OwnerDisabled = false;
    bool SystemCaption = false;         // the title bar is the system's
};

// While the box is up, the test's own timer looks at it and answers it:
// the box runs its own message loop, which delivers the timer.
std::function<void(HWND)> gAct;
TSeenBox gSeen;
HWND gOwner = nullptr;

bool HasEveryGlyph(HWND Window, const std::wstring& Text) {
    HDC dc = GetDC(Window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)));
    std::vector<WORD> glyphs(Text.size());
    GetGlyphIndicesW(dc, Text.c_str(), static_cast<int>(Text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(Window, dc);
    for (size_t i = 0; i < Text.size(); ++i)
        if (Text[i] != L'\n' && Text[i] != L'\r' && glyphs[i] == 0xFFFF) return false;
    return true;
}

void CALLBACK LookAndAnswer(HWND, UINT, UINT_PTR Timer, DWORD) {
    HWND box = FindWindowW(kMessageWindowClass, nullptr);
    if (!box || !IsWindowVisible(box)) return;
    KillTimer(nullptr, Timer);
    gSeen = TSeenBox{};
    gSeen.Caption = TextOf(box);
    gSeen.OwnerDisabled = gOwner && !IsWindowEnabled(gOwner);
    gSeen.SystemCaption = (GetWindowLongPtrW(box, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    gSeen.AllGlyphsDrawn = true;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        const std::wstring text = TextOf(child);
        if (text.empty()) continue;  // the icon
        (_wcsicmp(cls, L"Button") == 0 ? gSeen.Buttons : gSeen.Texts).push_back(text);
        gSeen.AllGlyphsDrawn = gSeen.AllGlyphsDrawn && HasEveryGlyph(child, text);
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), sizeof gSeen.Font, &gSeen.Font);
    }
    gAct(box);
}

bool Show(HWND Owner, const std::string& Text, TMessageKind Kind, std::function<void(HWND)> Act) {
    gAct = std::move(Act);
    gOwner = Owner;
    gSeen = TSeenBox{};
    SetTimer(nullptr, 0, 20, LookAndAnswer);
    return ShowMessageWindow(Owner, Text, Kind);
}

void Press(HWND Box, int Id) { PostMessageW(GetDlgItem(Box, Id), BM_CLICK, 0, 0); }

void Key(HWND Box, WPARAM Key) {
    HWND focus = GetFocus();
    PostMessageW(focus ? focus : Box, WM_KEYDOWN, Key, 1);
    PostMessageW(focus ? focus : Box, WM_KEYUP, Key, 0xC0000001);
}

// The program's boxes must not rely on the system's font: the tests run on
// a system whose locale is not Japanese, where that font has no kana.
TEST(MessageWindow, TheSystemUnderTestIsNotJapanese) {
    EXPECT_NE(LANG_JAPANESE, PRIMARYLANGID(GetUserDefaultLangID()));
    EXPECT_NE(932u, GetACP());
}

TEST(MessageWindow, AWarningIsDrawnInTheDialogFontWithItsCaption) {
    // A refusal as the user gets it, with a path longer than the box is wide.
    const std::string text =
        "\"C:\\Users\\歌う人\\AppData\\Local\\Temp\\utau1\\プラグイン一時ファイル 20261222.tmp\" の 12 行目: "
        "Length の値 \"96o\" は数値として読めません。\n音符: [#0002]「い」\n曲は変更されていません。";
    EXPECT_TRUE(Show(nullptr, text, TMessageKind::Warning, [](HWND box) {
        RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        testing::WritePng("message-warning.png", testing::CaptureWindow(box));  // to look at by eye
        Press(box, IDOK);
    }));
    EXPECT_EQ(L"警告", gSeen.Caption);
    EXPECT_EQ(std::vector<std::wstring>{Utf8ToWide(text)}, gSeen.Texts);
    EXPECT_EQ(std::vector<std::wstring>{L"OK"}, gSeen.Buttons);
    const TFontChoice dialogFont = ChooseDialogFont();
    EXPECT_EQ(dialogFont.Face, gSeen.Font.lfFaceName);
    EXPECT_EQ(SHIFTJIS_CHARSET, gSeen.Font.lfCharSet);
    EXPECT_TRUE(gSeen.AllGlyphsDrawn) << "a character would show as an empty square";
    // The system's caption font has no kana here: the box draws its caption itself.
    EXPECT_FALSE(gSeen.SystemCaption);
}

struct TAnswerCase {
    const char* Proves;
    TMessageKind Kind;
    std::function<void(HWND)> Act;
    bool Yes;
};

class MessageAnswers : public ::testing::TestWithParam<TAnswerCase> {};

TEST_P(MessageAnswers, AsTheUserGivesThem) {
    const TAnswerCase& c = GetParam();
    EXPECT_EQ(c.Yes, Show(nullptr, "\"歌\" を削除しますか？", c.Kind, c.Act));
    if (c.Kind == TMessageKind::Question) {
        EXPECT_EQ(L"確認", gSeen.Caption);
        EXPECT_EQ((std::vector<std::wstring>{L"はい", L"いいえ"}), gSeen.Buttons);
    }
    EXPECT_EQ(nullptr, FindWindowW(kMessageWindowClass, nullptr)) << "the box is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageAnswers,
    ::testing::Values(TAnswerCase{"Yes", TMessageKind::Question, [](HWND b) { Press(b, IDYES); }, true},
                      TAnswerCase{"No", TMessageKind::Question, [](HWND b) { Press(b, IDNO); }, false},
                      TAnswerCase{"EnterPressesYes", TMessageKind::Question, [](HWND b) { Key(b, VK_RETURN); }, true},
                      TAnswerCase{"EscapeIsNo", TMessageKind::Question, [](HWND b) { Key(b, VK_ESCAPE); }, false},
                      TAnswerCase{"CloseButtonIsNo", TMessageKind::Question,
                                  [](HWND b) { PostMessageW(b, WM_CLOSE, 0, 0); }, false},
                      TAnswerCase{"EscapeClosesAnError", TMessageKind::Error, [](HWND b) { Key(b, VK_ESCAPE); }, true}),
    [](const auto& row) { return std::string(row.param.Proves); });

TEST(MessageWindow, IsModalToItsOwnerAndGivesItBackAfterwards) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, owner);
    TWin32UiServices ui;
    ui.SetOwner(owner);
    gAct = [](HWND box) { Press(box, IDYES); };
    gOwner = owner;
    SetTimer(nullptr, 0, 20, LookAndAnswer);
    EXPECT_TRUE(ui.AskYesNo("\"デフォルト\" を読み込みますか？"));
    EXPECT_TRUE(gSeen.OwnerDisabled);
    EXPECT_EQ(L"確認", gSeen.Caption);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

}  // namespace
}  // namespace sorvane
