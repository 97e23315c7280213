#pragma once
#include <windows.h>

#include <string>

#include "document/ui_services.h"

namespace sorvane {

// Message boxes, beep and message pump of the Windows build. The boxes are
// the program's own (ShowMessageWindow), readable on any system locale;
// modal to the owner window once it is set (the dialog), to the desktop before.
class TWin32UiServices : public TUiServices {
public:
    TWin32UiServices() : Owner_(nullptr) {}

    void SetOwner(HWND Owner) { Owner_ = Owner; }
    HWND Owner() const { return Owner_; }

    void Warn(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void Beep() override;
    // Dispatches what is pending without waiting; a WM_QUIT met here is put
    // back so the main loop still ends.
    void ProcessMessages() override;

private:
    HWND Owner_;
};

// The standard error box (error icon, OK), modal to Owner when there is one.
void ShowErrorBox(HWND Owner, const std::string& text);

}  // namespace sorvane
