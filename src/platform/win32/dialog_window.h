#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace sorvane {

class TForm1;

// The settings dialog on Windows: a thin view of TForm1. It makes one native
// control per form entry, forwards the user's actions to the form's events
// and redraws the controls whose state the form changed. It decides nothing:
// ranges, enabling, presets and the run are the form's.
//
// Events and their order: the focus leaving an edit box for another control
// of the dialog reaches the form before that control's click; every change of
// a check box's state is reported; Escape and the close button of the frame
// are Cancel; Enter does nothing by itself. Tab follows the form's order of
// the controls, the tabs among them; the arrow keys turn the pages from the
// tabs, Ctrl+Tab from anywhere. An error that leaves OK is shown
// by ShowError (the standard error box when none is given) and the dialog
// stays open. No exception leaves a window procedure.
class TDialogWindow {
public:
    using TErrorSink = std::function<void(const std::string&)>;

    // Form: one on which FormCreate has run; it outlives the window.
    explicit TDialogWindow(TForm1& Form, TErrorSink ShowError = TErrorSink());
    ~TDialogWindow();
    TDialogWindow(const TDialogWindow&) = delete;
    TDialogWindow& operator=(const TDialogWindow&) = delete;

    // Makes the fixed-size window with every control, centred on the monitor
    // under the mouse and scaled to its DPI; shows and focuses it when Show.
    // Throws std::runtime_error when Windows refuses a window.
    void Create(bool Show = true);
    // Runs the window's messages until the form asks to close; the window is
    // destroyed by then. Returns 0.
    int RunModal();
    // Handles what is queued without waiting, as RunModal would.
    void ProcessPendingMessages();

    HWND Handle() const { return Window_; }
    bool IsOpen() const { return Window_ != nullptr; }
    // The native control of the form entry of that name (nullptr for a page
    // or an unknown name), for tests and the owner of message boxes.
    HWND ControlWindow(const std::string& Name) const;
    HWND Tooltip() const { return Tooltip_; }
    UINT Dpi() const { return Dpi_; }

    // Brings every native control in line with the form, as after an event.
    void Refresh();

private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L);
    static LRESULT CALLBACK EditProc(HWND Window, UINT Message, WPARAM W, LPARAM L,
                                     UINT_PTR Id, DWORD_PTR Self);
    static LRESULT CALLBACK PagesProc(HWND Window, UINT Message, WPARAM W, LPARAM L,
                                      UINT_PTR Id, DWORD_PTR Self);
    LRESULT Handle(UINT Message, WPARAM W, LPARAM L);
    void Dispatch(MSG& Msg);
    void MoveFocus(bool Backwards);
    template <typename TEvent>
    void Forward(TEvent&& Event);

    void CreateControls();
    void CreateTooltip();
    void Layout();
    void PlaceControls();
    void ChangeDpi(UINT Dpi, const RECT* Suggested);
    void OnCommand(int Id, int Code, HWND From);
    void OnEditLostFocus(int Index, HWND NewFocus);
    LRESULT OnControlColour(HDC Dc, HWND From);
    void Apply(int Index);
    void ApplyItems(int Index);
    void ApplyVisibility();
    void CloseIfAsked();
    void Close();
    void ReportError(const std::string& Text);
    int IndexOfWindow(HWND From) const;
    bool OnPage(int Index) const;

    TForm1& Form_;
    TErrorSink ShowError_;
    HWND Window_;
    HWND Pages_;  // the tab control, parent of the pages' controls
    HWND Tooltip_;
    HWND LastFocus_;  // given back when the dialog is active again
    HFONT Font_;
    UINT Dpi_;
    std::vector<HWND> Natives_;  // by index into Form_.Controls()
    std::vector<std::vector<std::string>> DrawnItems_;
    unsigned long DrawnRevision_;
    int DrawnPage_;
    bool Syncing_;  // set while the view itself changes native controls
    bool Closing_;  // the window is being destroyed
    bool PlacingWindow_;  // the view itself sizes the window (a change of DPI)
};

}  // namespace sorvane
