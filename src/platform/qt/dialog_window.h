#pragma once
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QTabWidget;

namespace sorvane {

class TForm1;

// The settings dialog on Linux: a thin Qt Widgets view of TForm1, the same
// form the Windows dialog shows. It makes one widget per form entry at the
// entry's place, forwards the user's actions to the form's events and redraws
// the widgets whose state the form changed. It decides nothing: ranges,
// enabling, pages, presets and the run are the form's.
//
// Events and their order: the focus leaving an edit box for another control
// of the dialog reaches the form before that control's click (a message box
// or another program taking the focus is no leaving); every change of a
// check box by the user is reported; Escape is キャンセル; Enter presses no
// button; Ctrl+Tab and Ctrl+Shift+Tab turn the pages; the frame's close
// button is Cancel. The preview page's picture follows a moment after the
// user's last change, so typing stays fluid. An error that leaves OK is shown by ShowError (the error
// box when none is given) and the dialog stays open. No exception leaves an
// event handler.
class TQtDialogWindow : public QWidget {
public:
    using TErrorSink = std::function<void(const std::string&)>;

    // Form: one on which FormCreate has run; it outlives the window. Needs a
    // QApplication.
    explicit TQtDialogWindow(TForm1& Form, TErrorSink ShowError = TErrorSink());
    ~TQtDialogWindow() override;
    TQtDialogWindow(const TQtDialogWindow&) = delete;
    TQtDialogWindow& operator=(const TQtDialogWindow&) = delete;

    // Shows the fixed-size window centred on the screen under the mouse, with
    // the focus on its first control.
    void Open();
    // Runs events until the form asks to close; the window is closed by
    // then. Returns 0.
    int RunModal();
    bool IsOpen() const { return isVisible(); }

    // The widget of the form entry of that name (nullptr for a page or an
    // unknown name), for tests and the owner of message boxes.
    QWidget* ControlWidget(const std::string& Name) const;
    QTabWidget* Pages() const { return Pages_; }

    // Brings every widget in line with the form, as after an event.
    void Refresh();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateControls();
    void Connect(int Index);
    template <typename TEvent>
    void Forward(TEvent&& Event);
    void ClickOk();
    void RefreshPreview();
    void TurnPage(int Step);
    void OnEditLostFocus(int Index, Qt::FocusReason Reason);
    void Apply(int Index);
    void ApplyItems(int Index);
    void ApplyStatus(int Index);
    void ApplyVisibility();
    void CloseIfAsked();
    void ReportError(const std::string& Text);
    int IndexOfWidget(const QObject* Widget) const;

    TForm1& Form_;
    TErrorSink ShowError_;
    QTabWidget* Pages_;
    std::vector<QWidget*> Natives_;  // by index into Form_.Controls()
    std::vector<std::vector<std::string>> DrawnItems_;
    unsigned long DrawnRevision_;
    int DrawnPage_;
    bool Syncing_;  // set while the view itself changes widgets
    bool Closing_;  // the window is being closed at the form's request
    QTimer PreviewPause_;  // the preview follows the last change after it
    QEventLoop Loop_;
};

}  // namespace sorvane
