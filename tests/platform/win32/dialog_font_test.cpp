/*
 * Checks which face the dialog picks and that the font made from it has the wanted size, character
 * set and glyphs. The choice is held against the preference list and the fonts installed on the
 * machine running the tests, so the expected face depends on that machine. The height cases pass
 * the chosen face to CreateDialogFont and measure the result in a memory device context.
 */
#include "platform/win32/dialog_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

// Wine's ntdll exports wine_get_version and that of Windows does not, so finding the export tells
// the two apart.
bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Characters of the dialog's captions, from every script they use.
const wchar_t* const kSample = L"設定名読保削ピッチエンベロープ音階遷移上がるとき幅開始位置±％%（）"
                               L"キャンセル連続する同音階の偶数番目を調整あいうえおん";

TEST(DialogFont, PrefersMsPGothicThenTheUiFaces) {
    const std::vector<std::wstring> expected = {L"ＭＳ Ｐゴシック", L"Meiryo UI", L"Yu Gothic UI",
                                                L"MS UI Gothic"};
    EXPECT_EQ(expected, PreferredDialogFaces());
}

TEST(DialogFont, TheChosenFaceIsTheFirstPreferredOneInstalled) {
    const TFontChoice choice = ChooseDialogFont();
    ASSERT_FALSE(choice.Face.empty()) << "no Japanese font installed";
    EXPECT_EQ(SHIFTJIS_CHARSET, choice.Charset);
    // Goes down the list in order of preference: a face before the chosen one must be missing, and
    // reaching the chosen one ends the test.
    for (const std::wstring& face : PreferredDialogFaces()) {
        if (face == choice.Face) return;
        EXPECT_FALSE(IsFontInstalled(face, SHIFTJIS_CHARSET)) << "skipped an installed face";
    }
    EXPECT_NE(L'@', choice.Face[0]) << "a vertical face";
}

TEST(DialogFont, UnderWineTheReplacementStandsInForMsPGothic) {
    if (!RunsUnderWine()) GTEST_SKIP() << "only under Wine";
    EXPECT_EQ(L"ＭＳ Ｐゴシック", ChooseDialogFont().Face);
}

TEST(DialogFont, NotANameOfAnyFace) {
    EXPECT_FALSE(IsFontInstalled(L"No Such Face Sorvane", DEFAULT_CHARSET));
}

struct TFontHeightCase {
    UINT Dpi;
    int CharacterHeightPx;
    int TolerancePx;  // the rasteriser rounds scaled heights its own way
};

class DialogFontHeight : public ::testing::TestWithParam<TFontHeightCase> {};

TEST_P(DialogFontHeight, IsTwelvePixelsAtNinetySixDpiScaled) {
    HFONT font = CreateDialogFont(ChooseDialogFont(), GetParam().Dpi);
    ASSERT_NE(nullptr, font);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // tmHeight counts the internal leading, so it is taken off to get the character height: 12 px
    // at 96 dpi, 12 * 144 / 96 = 18 at 144.
    EXPECT_NEAR(GetParam().CharacterHeightPx, metrics.tmHeight - metrics.tmInternalLeading,
                GetParam().TolerancePx);
    EXPECT_EQ(SHIFTJIS_CHARSET, metrics.tmCharSet);
    // Every character of the captions has a glyph: no empty boxes.
    const std::wstring sample = kSample;
    std::vector<WORD> glyphs(sample.size());
    GetGlyphIndicesW(dc, sample.c_str(), static_cast<int>(sample.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    for (size_t i = 0; i < sample.size(); ++i)
        EXPECT_NE(0xFFFF, glyphs[i]) << "no glyph at " << i;
    // The font has to leave the device context first, as GDI does not delete a font that is still
    // selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Dpi, DialogFontHeight,
                         ::testing::Values(TFontHeightCase{96, 12, 0}, TFontHeightCase{144, 18, 1},
                                           TFontHeightCase{192, 24, 1}));

}  // namespace
}  // namespace sorvane
