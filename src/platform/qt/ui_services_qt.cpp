#include "platform/qt/ui_services_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include "platform/qt/dialog_font.h"

namespace sorvane {
namespace {

QString FromUtf8(const std::string& Text) { return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())); }

// A modal box in the dialog's font, so its Japanese reads like the dialog's.
struct TButton {
    const char* Text;
    QMessageBox::ButtonRole Role;
};

// Returns the index of the button pressed. The first button is the default,
// as on Windows; the desktop's style decides where each role stands.
int ShowBox(QWidget* Owner, QMessageBox::Icon Icon, const char* Caption, const std::string& Text,
            std::initializer_list<TButton> Buttons) {
    QMessageBox box(Icon, QString::fromUtf8(Caption), FromUtf8(Text), QMessageBox::NoButton, Owner);
    box.setFont(DialogFont());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Owner ? Qt::WindowModal : Qt::ApplicationModal);
    std::vector<QPushButton*> buttons;
    for (const TButton& b : Buttons) buttons.push_back(box.addButton(QString::fromUtf8(b.Text), b.Role));
    box.setDefaultButton(buttons.front());
    // Escape and the frame's close button answer with the last button
    // (いいえ for a question), which changes nothing.
    box.setEscapeButton(buttons.back());
    box.exec();
    // The dialog takes the keyboard back (Escape, Tab) also where no window
    // manager hands it back.
    if (Owner) Owner->activateWindow();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return static_cast<int>(buttons.size()) - 1;
}

}  // namespace

void TQtUiServices::Warn(const std::string& text) {
    ShowBox(Owner_, QMessageBox::Warning, "警告", text, {{"OK", QMessageBox::AcceptRole}});
}

bool TQtUiServices::AskYesNo(const std::string& text) {
    return ShowBox(Owner_, QMessageBox::Question, "確認", text, {{"はい", QMessageBox::YesRole}, {"いいえ", QMessageBox::NoRole}}) == 0;
}

void TQtUiServices::Beep() { QApplication::beep(); }

void TQtUiServices::ProcessMessages() { QCoreApplication::processEvents(); }

void TQtUiServices::ShowError(const std::string& text) {
    ShowBox(Owner_, QMessageBox::Critical, "エラー", text, {{"OK", QMessageBox::AcceptRole}});
}

}  // namespace sorvane
