/*
 * Drives the Qt dialog through synthetic mouse, key and input method events and reads back what
 * its widgets show. SetUp prepares the files and the store, and OpenDialog must run before any
 * method that touches Form or Window. The input methods find their widget, send it events and then
 * call Pump, so that a check made right afterwards sees the outcome. Stored and SectionStored go
 * to the settings file instead of the form.
 */
#include "dialog_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "platform/qt/native_control.h"
#include "support/two_note_plugin.h"

namespace sorvane::testing {

void QtDialogTest::SetUp() {
    Original = TwoNotePluginFile();
    // The folder name holds Japanese characters and a blank, so each test that opens the dialog
    // also passes such a path through the form.
    PluginPath = Dir.Write("歌 の/plugin.tmp", Original);
    StorePath = Dir.File("config/sorvane/settings.ini");
    Store = std::make_unique<TIniFileStore>(StorePath);
}

void QtDialogTest::TearDown() {
    // Window was given a reference to Form, and Form one to Store, so each is destroyed before the
    // object it refers to.
    Window.reset();
    Form.reset();
    Store.reset();
}

void QtDialogTest::OpenDialog() {
    Form = std::make_unique<TForm1>(Ui, Decoder, *Store, PluginPath);
    Form->FormCreate();
    Window = std::make_unique<TQtDialogWindow>(*Form, [this](const std::string& text) { Errors.push_back(text); });
    Window->Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Pump();
}

// Name must be a control with a widget of its own; tab pages have none, as ExpectViewMatchesForm
// checks.
QWidget* QtDialogTest::Native(const std::string& Name) const {
    QWidget* native = Window->ControlWidget(Name);
    EXPECT_NE(nullptr, native) << Name;
    return native;
}

void QtDialogTest::FocusOn(const std::string& Name) {
    Native(Name)->setFocus(Qt::TabFocusReason);
    Pump();
}

void QtDialogTest::Type(const std::string& Name, const std::string& Text) {
    QWidget* target = Native(Name);
    // An editable combo box takes its text through the line edit inside it, so focus and keys go
    // there.
    if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
    EXPECT_TRUE(target->isVisible()) << Name << " is on the page not shown";
    target->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    // Typing replaces the selection made by Ctrl+A, but an empty text sends no keys, so the
    // selection has to be deleted explicitly.
    if (Text.empty()) QTest::keyClick(target, Qt::Key_Backspace);
    // Letters of the keyboard arrive as keys; Japanese ones as the input
    // method hands them over, committed text.
    const QString text = ToQString(Text);
    // Splits the text into runs that are wholly ASCII or wholly not: "a歌の1" is sent as the key a,
    // one commit of 歌の and the key 1. The character at i always belongs to its own run, so end
    // moves past i and the loop finishes.
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        const bool ascii = text[i].unicode() < 0x80;
        while (end < text.size() && (text[end].unicode() < 0x80) == ascii) ++end;
        if (ascii) {
            QTest::keyClicks(target, text.mid(i, end - i));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text.mid(i, end - i));
            QCoreApplication::sendEvent(target, &commit);
        }
        i = end;
    }
    Pump();
}

void QtDialogTest::Click(const std::string& Name) {
    QWidget* target = Native(Name);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    Pump();
}

void QtDialogTest::ClickTab(int Page) {
    QTabBar* tabs = Window->Pages()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(Page).center());
    Pump();
}

void QtDialogTest::PickPreset(int Item) {
    auto* combo = static_cast<QComboBox*>(Native("cb_Preset"));
    combo->lineEdit()->setFocus(Qt::MouseFocusReason);
    // Item counts from 0 and the box is expected to start with nothing selected, so Item 2 takes
    // three presses: to entries 0, 1 and 2.
    for (int i = 0; i <= Item; ++i) QTest::keyClick(combo, Qt::Key_Down);
    Pump();
}

void QtDialogTest::PressKey(Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
    QWidget* focus = QApplication::focusWidget();
    // With no focused widget in the application the window itself gets the key.
    QTest::keyClick(focus ? focus : Window.get(), Key, Modifiers);
    Pump();
}

void QtDialogTest::Pump() { QCoreApplication::processEvents(); }

void QtDialogTest::CloseByFrame() {
    Window->close();
    Pump();
}

int QtDialogTest::ShownPage() const { return Window->Pages()->currentIndex(); }

std::string QtDialogTest::Shown(const std::string& Name) const {
    QWidget* native = Native(Name);
    if (auto* edit = qobject_cast<QLineEdit*>(native)) return ToUtf8(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(native)) return ToUtf8(combo->currentText());
    if (auto* label = qobject_cast<QLabel*>(native)) return ToUtf8(label->text());
    // Other kinds of widget give an empty text; a missing one has already failed the test in
    // Native.
    return std::string();
}

bool QtDialogTest::IsChecked(const std::string& Name) const {
    // The cast is unchecked, so Name must be a check box.
    return static_cast<QCheckBox*>(Native(Name))->isChecked();
}

bool QtDialogTest::IsEnabled(const std::string& Name) const { return Native(Name)->isEnabled(); }

bool QtDialogTest::IsShown(const std::string& Name) const { return Native(Name)->isVisible(); }

std::vector<std::string> QtDialogTest::Items(const std::string& Name) const {
    auto* combo = static_cast<QComboBox*>(Native(Name));
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(ToUtf8(combo->itemText(i)));
    return items;
}

void QtDialogTest::ExpectViewMatchesForm() const {
    for (const TControl& c : Form->Controls()) {
        // Asks the window directly because Native would report a failure for a page, where null is
        // the expected answer.
        QWidget* native = Window->ControlWidget(c.Name);
        if (c.Kind == TControlKind::Page) {
            EXPECT_EQ(nullptr, native) << c.Name;
            continue;
        }
        ASSERT_NE(nullptr, native) << c.Name;
        EXPECT_EQ(c.Enabled, native->isEnabled()) << c.Name;
        // Qt's isVisible is false for a widget whose parent is hidden, such as one on a tab not
        // shown, so it is compared with the form's computed visibility and not with a single flag.
        EXPECT_EQ(Form->IsVisible(c), native->isVisible()) << c.Name;
        switch (c.Kind) {
            case TControlKind::CheckBox: EXPECT_EQ(c.Checked, IsChecked(c.Name)) << c.Name; break;
            case TControlKind::Edit:
            case TControlKind::PresetCombo: EXPECT_EQ(c.Text, Shown(c.Name)) << c.Name; break;
            case TControlKind::PageControl:
                EXPECT_EQ(c.ItemIndex, static_cast<QTabWidget*>(native)->currentIndex());
                break;
            default: break;
        }
        // The selected index is compared as well as the entries, since two equal entries would
        // look the same by text.
        if (c.Kind == TControlKind::KeyList || c.Kind == TControlKind::PresetCombo) {
            EXPECT_EQ(c.ItemIndex, static_cast<QComboBox*>(native)->currentIndex()) << c.Name;
            EXPECT_EQ(c.Items, Items(c.Name)) << c.Name;
        }
    }
}

std::string QtDialogTest::PluginBytes() const { return Dir.Read("歌 の/plugin.tmp"); }

std::string QtDialogTest::Stored(const std::string& Section, const std::string& Name, const std::string& Default) {
    // A second store on the same path is opened for the reading, so the answer does not come from
    // anything the fixture's Store holds in memory.
    TIniFileStore store(StorePath);
    store.Open();
    const std::string value = store.ReadString(Section, Name, Default);
    store.Close();
    return value;
}

bool QtDialogTest::SectionStored(const std::string& Section) {
    TIniFileStore store(StorePath);
    store.Open();
    const bool exists = store.SectionExists(Section);
    store.Close();
    return exists;
}

}  // namespace sorvane::testing
