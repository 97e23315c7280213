#pragma once
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/win32/dialog_window.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/win32_decoder.h"
#include "support/recording_ui.h"

namespace sorvane::testing {

// The real dialog on a plug-in file of its own and a registry key of its
// own, with the form's messages answered by a recording double and errors of
// a run collected instead of shown. Tests drive it with window messages, the
// way the user's mouse and keyboard do.
class DialogTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Creates the form (FormCreate) and shows its window.
    void OpenDialog();

    HWND Native(const std::string& Name) const;
    // Keyboard focus to the control, then the text typed over what it held.
    void Type(const std::string& Name, const std::wstring& Text);
    void Type(const std::string& Name, const std::string& Utf8Text);
    void FocusOn(const std::string& Name);
    void Click(const std::string& Name);  // a mouse click on a button or check box
    void ClickTab(int Page);
    void PickPreset(int Item);  // the arrow keys in the preset box's list
    // Posts a key press to the focused control and lets the dialog handle it.
    void PressKey(WPARAM Key);
    // The same with Modifier (VK_SHIFT, VK_CONTROL) held down.
    void PressKeyWith(BYTE Modifier, WPARAM Key);
    // The form's name of the control that has the keyboard focus; empty for none.
    std::string Focused() const;
    void Pump();

    std::wstring NativeText(const std::string& Name) const;
    std::string Shown(const std::string& Name) const;  // NativeText as UTF-8
    std::vector<std::string> Items(const std::string& Name) const;  // ComboItems as UTF-8
    bool IsShown(const std::string& Name) const;
    int ShownPage() const;  // the tab picked
    void PressSpace() { PressKey(VK_SPACE); }
    void PressEscape() { PressKey(VK_ESCAPE); }
    void PressEnter() { PressKey(VK_RETURN); }
    void CloseByFrame();  // the close button of the window's frame
    bool IsChecked(const std::string& Name) const;
    bool IsEnabled(const std::string& Name) const;
    std::vector<std::wstring> ComboItems(const std::string& Name) const;
    // Every native control shows what the form holds: text, check, enabled
    // state, items, selection and visibility.
    void ExpectViewMatchesForm() const;

    std::string PluginBytes() const;
    // A value of the store as the program would read it; Default when missing.
    std::string Stored(const std::string& Section, const std::string& Name,
                       const std::string& Default = "<missing>");
    bool SectionStored(const std::string& Section);

    std::string KeyPath;
    std::string Folder;
    std::string PluginPath;
    std::string Original;  // the plug-in file's bytes as written by SetUp
    TRecordingUi Ui;
    TWin32Decoder Decoder;
    std::unique_ptr<TRegistryStore> Store;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TDialogWindow> Window;
    std::vector<std::string> Errors;  // what the standard error box would show
};

}  // namespace sorvane::testing
