#pragma once
#include <string>

namespace sorvane {

// What the core needs of the user interface: modal messages, the beep and
// letting the window process its pending messages during a long scan.
// Texts are UTF-8; each platform draws them its own way, tests record them.
class TUiServices {
public:
    virtual ~TUiServices() = default;
    // A modal warning with one OK button.
    virtual void Warn(const std::string& text) = 0;
    // A modal question with Yes and No; true only for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // The system's default sound.
    virtual void Beep() = 0;
    // Lets the window stay responsive while the core is busy.
    virtual void ProcessMessages() = 0;
};

}  // namespace sorvane
