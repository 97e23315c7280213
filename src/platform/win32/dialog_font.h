#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace sorvane {

// The face that the dialog's Japanese texts are drawn in.
struct TFontChoice {
    std::wstring Face;
    BYTE Charset;
};

// The first of the preferred faces that is installed: "ＭＳ Ｐゴシック" in the
// Shift_JIS character set, then "Meiryo UI", "Yu Gothic UI", "MS UI Gothic";
// when none is, any installed face with Japanese glyphs, so that no text is
// drawn as empty boxes. An empty Face only when the system has no Japanese
// font at all.
TFontChoice ChooseDialogFont();

// The faces, in order of preference, that ChooseDialogFont tries first.
const std::vector<std::wstring>& PreferredDialogFaces();

// Whether a face of that name is installed for the character set.
bool IsFontInstalled(const std::wstring& Face, BYTE Charset);

// The dialog font at 12 px character height at 96 dpi, scaled to Dpi.
// The caller deletes it with DeleteObject.
HFONT CreateDialogFont(const TFontChoice& Choice, UINT Dpi);

}  // namespace sorvane
