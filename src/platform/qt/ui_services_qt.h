#pragma once
#include <string>

#include "document/ui_services.h"

class QWidget;

namespace sorvane {

// Message boxes, beep and event pump of the Linux window. Boxes are modal to
// the owner once it is set (the dialog) and carry the Japanese button texts
// of the Windows boxes (はい / いいえ). Needs a QApplication.
class TQtUiServices : public TUiServices {
public:
    TQtUiServices() : Owner_(nullptr) {}

    void SetOwner(QWidget* Owner) { Owner_ = Owner; }
    QWidget* Owner() const { return Owner_; }

    void Warn(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void Beep() override;
    void ProcessMessages() override;

    // The error box for an error that ended an operation (a failed write).
    void ShowError(const std::string& text);

private:
    QWidget* Owner_;
};

}  // namespace sorvane
