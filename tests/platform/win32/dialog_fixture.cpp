/*
 * Runs the real Win32 dialog for one test at a time, on a registry key, a temporary folder and a
 * plugin file that belong to that test alone. SetUp prepares these, OpenDialog then builds the
 * form and the window over it, and TearDown takes everything down again. The input helpers put
 * messages to the native controls and run Pump, so the form has reacted before a test looks at it.
 * The checking helpers read the native controls, the file and the registry, which a test can then
 * hold against the form.
 */
#include "dialog_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/win32/native_control.h"
#include "platform/win32/wide_string.h"
#include "support/two_note_plugin.h"

namespace sorvane::testing {
namespace {

std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterised tests contain slashes, which would split the folder path: Cases/Keys
    // and Work/Tab become Cases_Keys_Work_Tab. The process id keeps test programs running side by
    // side apart.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name + "_" + std::to_string(GetCurrentProcessId());
}

void DeleteFolder(const std::string& folder) {
    const std::wstring wide = Utf8ToWide(folder);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((wide + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        // The search handle keeps the folder in use, so it is closed before the removal.
        // RemoveDirectoryW takes only an empty folder, so tests may put plain files in it but no
        // subfolders.
        FindClose(search);
    }
    RemoveDirectoryW(wide.c_str());
}

}  // namespace

void DialogTest::SetUp() {
    KeyPath = "SorvaneTests\\" + TestName() + "\\vetra2";
    // Cutting at the last backslash takes vetra2 off the path, so the whole branch of this test
    // goes, with anything an earlier run left under the same name.
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(KeyPath.substr(0, KeyPath.rfind('\\'))).c_str());
    Store = std::make_unique<TRegistryStore>(KeyPath);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    Folder = WideToUtf8(temp) + "sorvane_" + TestName();
    CreateDirectoryW(Utf8ToWide(Folder).c_str(), nullptr);
    PluginPath = Folder + "\\plugin.tmp";
    Original = TwoNotePluginFile();
    std::ofstream(Utf8ToWide(PluginPath).c_str(), std::ios::binary) << Original;
}

void DialogTest::TearDown() {
    // The window refers to the form and the form to the store, so they are released in that order,
    // before the key and the folder go.
    Window.reset();
    Form.reset();
    Store.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(KeyPath.substr(0, KeyPath.rfind('\\'))).c_str());
    DeleteFolder(Folder);
}

void DialogTest::OpenDialog() {
    Form = std::make_unique<TForm1>(Ui, Decoder, *Store, PluginPath);
    Form->FormCreate();
    Window = std::make_unique<TDialogWindow>(
        *Form, [this](const std::string& text) { Errors.push_back(text); });
    Window->Create(true);
    Pump();
}

HWND DialogTest::Native(const std::string& Name) const {
    HWND native = Window->ControlWindow(Name);
    EXPECT_NE(nullptr, native) << Name;
    return native;
}

void DialogTest::FocusOn(const std::string& Name) {
    SetFocus(Native(Name));
    Pump();
}

void DialogTest::Type(const std::string& Name, const std::wstring& Text) {
    HWND target = Native(Name);
    // An editable combo box takes the keys in its edit field.
    if (HWND field = FindWindowExW(target, nullptr, L"Edit", nullptr)) target = field;
    SetFocus(target);
    // With the old text selected the first character replaces it. An empty Text sends no
    // characters, so a backspace has to delete the selection.
    SendMessageW(target, EM_SETSEL, 0, -1);
    if (Text.empty()) SendMessageW(target, WM_CHAR, VK_BACK, 1);
    for (wchar_t c : Text) SendMessageW(target, WM_CHAR, c, 1);
    Pump();
}

void DialogTest::Type(const std::string& Name, const std::string& Utf8Text) { Type(Name, Utf8ToWide(Utf8Text)); }

std::string DialogTest::Shown(const std::string& Name) const { return WindowText(Native(Name)); }

std::vector<std::string> DialogTest::Items(const std::string& Name) const {
    std::vector<std::string> items;
    for (const std::wstring& item : ComboItems(Name)) items.push_back(WideToUtf8(item));
    return items;
}

bool DialogTest::IsShown(const std::string& Name) const { return IsWindowVisible(Native(Name)) != FALSE; }

int DialogTest::ShownPage() const { return TabCtrl_GetCurSel(Native("PageControl1")); }

void DialogTest::CloseByFrame() {
    SendMessageW(Window->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
}

void DialogTest::Click(const std::string& Name) {
    SendMessageW(Native(Name), BM_CLICK, 0, 0);
    Pump();
}

void DialogTest::ClickTab(int Page) {
    HWND tabs = Native("PageControl1");
    RECT item{};
    TabCtrl_GetItemRect(tabs, Page, &item);
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tabs, WM_LBUTTONUP, 0, at);
    Pump();
}

// Works only from no selection: item 2 takes three presses, passing entries 0 and 1 on the way,
// and a start at entry 0 would end at 3.
void DialogTest::PickPreset(int Item) {
    HWND field = FindWindowExW(Native("cb_Preset"), nullptr, L"Edit", nullptr);
    SetFocus(field);
    // Down moves the selection one entry each time, the first from none.
    for (int i = 0; i <= Item; ++i) SendMessageW(field, WM_KEYDOWN, VK_DOWN, 0);
    Pump();
}

void DialogTest::PressKey(WPARAM Key) {
    HWND focus = GetFocus();
    // Posted keys wait in the queue and go through the window's message loop in Pump; sent ones
    // would go straight to the control and skip what the loop does with keys. The value for the
    // release marks the key as having been down and now going up, with a count of 1.
    PostMessageW(focus, WM_KEYDOWN, Key, 1);
    PostMessageW(focus, WM_KEYUP, Key, 0xC0000001);
    Pump();
}

void DialogTest::PressKeyWith(BYTE Modifier, WPARAM Key) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit marks a key as held. The modifier stays down until PressKey has pumped the key
    // through, and is let go afterwards so that later keys come without it.
    keys[Modifier] = 0x80;
    SetKeyboardState(keys);
    PressKey(Key);
    keys[Modifier] = 0;
    SetKeyboardState(keys);
}

std::string DialogTest::Focused() const {
    HWND focus = GetFocus();
    for (int level = 0; focus && level < 2; ++level, focus = GetParent(focus))  // a combo box's edit field
        for (const TControl& c : Form->Controls())
            if (Window->ControlWindow(c.Name) == focus) return c.Name;
    return std::string();
}

void DialogTest::Pump() {
    if (Window) Window->ProcessPendingMessages();
}

std::wstring DialogTest::NativeText(const std::string& Name) const {
    return Utf8ToWide(WindowText(Native(Name)));
}

bool DialogTest::IsChecked(const std::string& Name) const {
    return SendMessageW(Native(Name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool DialogTest::IsEnabled(const std::string& Name) const {
    return IsWindowEnabled(Native(Name)) != FALSE;
}

std::vector<std::wstring> DialogTest::ComboItems(const std::string& Name) const {
    HWND combo = Native(Name);
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The length leaves out the terminating null that CB_GETLBTEXT also writes; it lands on
        // the null the string keeps behind its last character.
        std::wstring item(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)), L'\0');
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        items.push_back(item);
    }
    return items;
}

void DialogTest::ExpectViewMatchesForm() const {
    for (const TControl& c : Form->Controls()) {
        HWND native = Window->ControlWindow(c.Name);
        if (c.Kind == TControlKind::Page) continue;
        ASSERT_NE(nullptr, native) << c.Name;
        EXPECT_EQ(c.Enabled, IsWindowEnabled(native) != FALSE) << c.Name;
        EXPECT_EQ(Form->IsVisible(c), IsWindowVisible(native) != FALSE) << c.Name;
        switch (c.Kind) {
            case TControlKind::CheckBox:
                EXPECT_EQ(c.Checked, SendMessageW(native, BM_GETCHECK, 0, 0) == BST_CHECKED) << c.Name;
                break;
            case TControlKind::Edit:
            case TControlKind::PresetCombo:
                EXPECT_EQ(c.Text, WindowText(native)) << c.Name;
                break;
            default: break;
        }
        if (c.Kind == TControlKind::KeyList || c.Kind == TControlKind::PresetCombo) {
            // Without a selection CB_GETCURSEL gives CB_ERR, which is -1, the same value the form
            // uses for none.
            EXPECT_EQ(c.ItemIndex, SendMessageW(native, CB_GETCURSEL, 0, 0)) << c.Name;
            std::vector<std::wstring> items;
            for (const std::string& item : c.Items) items.push_back(Utf8ToWide(item));
            EXPECT_EQ(items, ComboItems(c.Name)) << c.Name;
        }
        if (c.Kind == TControlKind::PageControl) {
            EXPECT_EQ(c.ItemIndex, TabCtrl_GetCurSel(native));
        }
    }
}

std::string DialogTest::PluginBytes() const {
    std::ifstream file(Utf8ToWide(PluginPath).c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string DialogTest::Stored(const std::string& Section, const std::string& Name,
                               const std::string& Default) {
    // A second store on the same key reads what has reached the registry, independent of the one
    // the form holds.
    TRegistryStore store(KeyPath);
    store.Open();
    std::string value = store.ReadString(Section, Name, Default);
    store.Close();
    return value;
}

bool DialogTest::SectionStored(const std::string& Section) {
    TRegistryStore store(KeyPath);
    store.Open();
    const bool exists = store.SectionExists(Section);
    store.Close();
    return exists;
}

}  // namespace sorvane::testing
