#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <Qt>

#include <memory>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/ini_file_store.h"
#include "platform/posix/iconv_decoder.h"
#include "platform/qt/dialog_window.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

class QWidget;

namespace sorvane::testing {

// The real Linux dialog on a plug-in file and a settings file of its own,
// with the form's messages answered by a recording double and errors of a
// run collected instead of shown. Tests drive it with Qt Test's mouse and
// keyboard events, the way the user's hands do.
class QtDialogTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Creates the form (FormCreate) and shows its window, active.
    void OpenDialog();

    QWidget* Native(const std::string& Name) const;
    // Focus to the control by a click, everything in it selected, then the text typed over it.
    void Type(const std::string& Name, const std::string& Text);
    void FocusOn(const std::string& Name);
    void Click(const std::string& Name);  // a mouse click in the middle of the control
    void ClickTab(int Page);
    void PickPreset(int Item);  // the Down key in the preset box, once per entry from none
    void PressKey(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);  // to the focused control
    void PressSpace() { PressKey(Qt::Key_Space); }
    void PressEscape() { PressKey(Qt::Key_Escape); }
    void PressEnter() { PressKey(Qt::Key_Return); PressKey(Qt::Key_Enter); }
    void CloseByFrame();  // the close button of the window's frame
    void Pump();

    std::string Shown(const std::string& Name) const;  // the text of an edit, combo box or label
    bool IsChecked(const std::string& Name) const;
    bool IsEnabled(const std::string& Name) const;
    bool IsShown(const std::string& Name) const;
    int ShownPage() const;  // the tab picked
    std::vector<std::string> Items(const std::string& Name) const;
    // Every widget shows what the form holds: text, check, enabled state,
    // items, selection, page and visibility.
    void ExpectViewMatchesForm() const;

    std::string PluginBytes() const;
    // A value of the settings file as the program would read it; Default when missing.
    std::string Stored(const std::string& Section, const std::string& Name, const std::string& Default = "<missing>");
    bool SectionStored(const std::string& Section);

    TTempDir Dir;
    std::string PluginPath;
    std::string StorePath;
    std::string Original;  // the plug-in file's bytes as written by SetUp
    TRecordingUi Ui;
    TIconvDecoder Decoder;
    std::unique_ptr<TIniFileStore> Store;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TQtDialogWindow> Window;
    std::vector<std::string> Errors;  // what the error box would show
};

}  // namespace sorvane::testing
