#pragma once
#include <windows.h>

#include <string>

namespace sorvane {

enum class TMessageKind {
    Warning,   // caption "警告", one OK button
    Question,  // caption "確認", はい and いいえ
    Error,     // caption "エラー", one OK button
};

// A modal message box of the program's own. The system's box draws its text
// in the system's font, which on a non-Japanese Windows (or Wine) has no
// Japanese glyphs: every character would be an empty square. This one draws
// in the dialog's font, with the dialog's texts on its buttons, at the DPI of
// the owner's monitor. Modal to Owner (to the desktop when nullptr), centred
// over it. Enter presses the focused button (はい or OK first), Escape and the
// frame's close button answer いいえ (or OK). Text is UTF-8; ill-formed bytes
// are shown as replacement characters. True for はい and for OK.
bool ShowMessageWindow(HWND Owner, const std::string& Text, TMessageKind Kind);

// The class name of its window, for tests that look for it.
inline constexpr const wchar_t* kMessageWindowClass = L"SorvaneMessage";

}  // namespace sorvane
