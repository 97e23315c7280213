/*
 * Chooses a font face for the dialog and creates the GDI font from it. The preferred faces are
 * tried in order, then any horizontal face that has the Shift-JIS character set. Both searches go
 * through Enumerate, whose callbacks report back through a TEnumResult on its stack.
 */
#include "platform/win32/dialog_font.h"

#include <cwchar>

namespace sorvane {
namespace {

// Character height in px at 96 dpi (the cell height without internal leading).
constexpr int kFontHeightPx = 12;

struct TEnumResult {
    bool Found;
    std::wstring Face;
};

int CALLBACK NoteAnyFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
    auto* result = reinterpret_cast<TEnumResult*>(data);
    result->Found = true;
    result->Face = font->lfFaceName;
    // Zero ends the enumeration, a nonzero value continues it.
    return 0;  // the first is enough
}

int CALLBACK NoteHorizontalFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
    // Faces starting with "@" are the vertical variants, set on their side.
    if (font->lfFaceName[0] == L'@') return 1;
    return NoteAnyFace(font, nullptr, 0, data);
}

TEnumResult Enumerate(const wchar_t* face, BYTE charset, FONTENUMPROCW callback) {
    LOGFONTW query{};
    query.lfCharSet = charset;
    // The zeroed structure and the limit of LF_FACESIZE - 1 leave a terminator in place even when
    // a name is cut.
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    TEnumResult result{false, std::wstring()};
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &query, callback, reinterpret_cast<LPARAM>(&result), 0);
    ReleaseDC(nullptr, dc);
    return result;
}

}  // namespace

const std::vector<std::wstring>& PreferredDialogFaces() {
    static const std::vector<std::wstring> faces = {
        L"ＭＳ Ｐゴシック", L"Meiryo UI", L"Yu Gothic UI", L"MS UI Gothic"};
    return faces;
}

bool IsFontInstalled(const std::wstring& Face, BYTE Charset) {
    return Enumerate(Face.c_str(), Charset, NoteAnyFace).Found;
}

TFontChoice ChooseDialogFont() {
    for (const std::wstring& face : PreferredDialogFaces())
        if (IsFontInstalled(face, SHIFTJIS_CHARSET)) return {face, SHIFTJIS_CHARSET};
    // An empty name makes GDI go through all faces with this character set.
    const TEnumResult any = Enumerate(L"", SHIFTJIS_CHARSET, NoteHorizontalFace);
    // With no face found the name stays empty, and GDI picks a font by the other attributes.
    return {any.Found ? any.Face : std::wstring(), SHIFTJIS_CHARSET};
}

HFONT CreateDialogFont(const TFontChoice& Choice, UINT Dpi) {
    LOGFONTW font{};
    // Negative means character height, positive would mean cell height. At 144 dpi this is -(12 *
    // 144 / 96) = -18.
    font.lfHeight = -MulDiv(kFontHeightPx, static_cast<int>(Dpi), 96);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = Choice.Charset;
    font.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(font.lfFaceName, Choice.Face.c_str(), LF_FACESIZE - 1);
    // The caller owns the font and frees it with DeleteObject; null when it could not be created.
    return CreateFontIndirectW(&font);
}

}  // namespace sorvane
