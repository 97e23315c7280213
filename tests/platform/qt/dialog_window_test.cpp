// The real Linux window: what it shows and how it passes the user's actions on.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include "dialog_fixture.h"
#include "platform/qt/dialog_font.h"
#include "platform/qt/native_control.h"
#include "support/dialog_cases.h"
#include "support/dialog_scenarios.h"

namespace sorvane::testing {
namespace {

TEST_F(QtDialogTest, IsAFixedSizeWindowWithTheCaption) {
    OpenDialog();
    EXPECT_EQ("Sorvane ver1.11", ToUtf8(Window->windowTitle()));
    EXPECT_EQ(QSize(406, 553), Window->size());
    // Equal minimum and maximum sizes are what holds a Qt window at one size, so this checks the
    // lock itself, where the line above only checks the size it opened at.
    EXPECT_EQ(Window->minimumSize(), Window->maximumSize()) << "not resizable";
    EXPECT_TRUE(Window->windowFlags() & Qt::Dialog);
    EXPECT_FALSE(Window->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QList<QSize> icons = Window->windowIcon().availableSizes();
    EXPECT_FALSE(icons.isEmpty()) << "the program's icon";
}

TEST_F(QtDialogTest, EveryEntryOfTheFormIsARealWidgetAtItsPlace) {
    OpenDialog();
    for (const TControl& c : Form->Controls()) {
        QWidget* native = Window->ControlWidget(c.Name);
        if (c.Kind == TControlKind::Page) {
            EXPECT_EQ(nullptr, native) << c.Name;
            continue;
        }
        ASSERT_NE(nullptr, native) << c.Name;
        if (auto* label = qobject_cast<QLabel*>(native)) {
            EXPECT_EQ(c.Caption, ToUtf8(label->text())) << c.Name;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(native)) {
            EXPECT_EQ(c.Caption, ToUtf8(button->text())) << c.Name;
        }
        const QRect r = native->geometry();
        EXPECT_EQ(c.Bounds.Left, r.left()) << c.Name;
        // Captions may take more room than the layout's estimate, never less;
        // a taller widget grows evenly, so its middle stays on the line.
        if (c.Kind == TControlKind::Label || c.Kind == TControlKind::CheckBox) {
            EXPECT_LE(c.Bounds.Width, r.width()) << c.Name;
        } else {
            EXPECT_EQ(c.Bounds.Width, r.width()) << c.Name;
        }
        EXPECT_LE(c.Bounds.Height, r.height()) << c.Name;
        // Halves are kept as doubles because a widget can outgrow its entry by an odd number of
        // pixels. An entry at top 100 with height 13 has its middle at 106.5; a widget 16 high
        // placed at 98 or 99 has it at 106 or 107, half a pixel off and within the tolerance of 1.
        EXPECT_NEAR(c.Bounds.Top + c.Bounds.Height / 2.0, r.top() + r.height() / 2.0, 1.0) << c.Name;
    }
    QTabWidget* pages = Window->Pages();
    ASSERT_EQ(3, pages->count());
    EXPECT_EQ("ピッチ", ToUtf8(pages->tabText(0)));
    EXPECT_EQ("エンベロープ", ToUtf8(pages->tabText(1)));
    EXPECT_EQ("プレビュー", ToUtf8(pages->tabText(2)));
    EXPECT_EQ("隣の音符より高いとき+○%  低いとき-○%", ToUtf8(Native("cb_UseEnvDiff")->toolTip()));
    ExpectViewMatchesForm();
}

// Where a widget draws, in the dialog: a label the ink of its text, a check
// box its box and caption (their widgets are a little taller than what they
// draw, to stand on the line of the edits), anything else its rectangle.
QRect DrawnRect(QWidget* Widget) {
    const QFontMetrics metrics(Widget->font());
    QRect drawn = Widget->rect();
    // Text set in the middle of Area, as labels and check boxes set it.
    auto textBox = [&](const QRect& Area, const QString& Text) {
        // tightBoundingRect measures from the baseline, with ink above it at negative y, so the
        // text has to be moved down to a baseline first. In an area 20 high at top 0, with a font
        // 16 high and an ascent of 12, the baseline is 0 + 2 + 12 = 14.
        const int baseline = Area.top() + (Area.height() - metrics.height()) / 2 + metrics.ascent();
        return metrics.tightBoundingRect(Text).translated(Area.left(), baseline);
    };
    if (auto* label = qobject_cast<QLabel*>(Widget)) drawn = textBox(label->contentsRect(), label->text());
    if (auto* box = qobject_cast<QCheckBox*>(Widget)) {
        // The style works out the two parts from the option, so it needs the box's rectangle,
        // state and caption before it is asked. Joining box and caption also takes in the gap
        // between them.
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        drawn = indicator.united(textBox(contents, box->text()));
    }
    // Up to here the rectangle is in the widget's own coordinates; pos() moves it into the
    // parent's, where rectangles of different widgets can be compared.
    return drawn.translated(Widget->pos());
}

// The rectangle in which a line edit draws its text.
QRect TextArea(QLineEdit* Edit) {
    QStyleOptionFrame option;
    option.initFrom(Edit);
    // initFrom leaves the frame width at 0, and the style takes it from the option, so without
    // this line the text area could come out as if the edit had no frame.
    option.lineWidth = Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit);
    const QMargins margins = Edit->textMargins();
    constexpr int kHorizontalMargin = 2;  // QLineEdit's own, inside the contents
    return Edit->style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, Edit)
        .marginsRemoved(margins)
        .adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
}

// The widest text the range rule lets stand in a box: its longest bound.
std::string WidestValue(const TControl& C) {
    // Length in characters stands in for width, so a minus sign counts: for -100 to 100 the answer
    // is "-100", four characters against three. With equal lengths the upper bound is taken.
    const std::string low = std::to_string(RangeMin(C.Range));
    const std::string high = std::to_string(RangeMax(C.Range));
    return low.size() > high.size() ? low : high;
}

TEST_F(QtDialogTest, NoCaptionOrValueIsCutAndNoControlsOverlap) {
    OpenDialog();
    const QRect client = Window->rect();
    for (int page = 0; page < 2; ++page) {
        ClickTab(page);
        // Each page gets a list of its own, because controls of different pages may stand in the
        // same place and are not on screen together.
        std::vector<std::pair<std::string, QRect>> shown;
        for (const TControl& c : Form->Controls()) {
            QWidget* native = Window->ControlWidget(c.Name);
            // The page control is left out because controls standing over its area would count as
            // overlaps; a control of the page not shown drops out through isVisible.
            if (!native || !native->isVisible() || c.Kind == TControlKind::PageControl) continue;
            shown.emplace_back(c.Name, DrawnRect(native));
            EXPECT_TRUE(client.contains(native->geometry())) << c.Name << " leaves the window";
            const QFontMetrics metrics(native->font());
            if (auto* label = qobject_cast<QLabel*>(native)) {
                const QSize text = metrics.size(0, label->text());
                EXPECT_LE(text.width(), label->contentsRect().width()) << c.Name << " \"" << c.Caption << "\" is cut";
                EXPECT_LE(text.height(), label->contentsRect().height()) << c.Name << " \"" << c.Caption << "\" is cut";
            }
            if (auto* box = qobject_cast<QCheckBox*>(native)) {
                EXPECT_LE(box->sizeHint().width(), box->width()) << c.Name << " \"" << c.Caption << "\" is cut";
            }
            if (auto* edit = qobject_cast<QLineEdit*>(native)) {
                const std::string widest = WidestValue(c);
                EXPECT_LE(metrics.horizontalAdvance(ToQString(widest)), TextArea(edit).width())
                    << c.Name << " cannot show " << widest;
                EXPECT_LE(metrics.height(), TextArea(edit).height()) << c.Name;
            }
        }
        // Each pair is compared once. intersects wants at least one shared pixel, so neighbours
        // that only touch pass: one covering x 0 to 9 and the next starting at 10 do not overlap.
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
                    << shown[i].first << " overlaps " << shown[j].first;
            }
    }
}

TEST_F(QtDialogTest, ControlsAreDrawnInTheDialogFont) {
    OpenDialog();
    const QFont font = DialogFont();
    // A font set in points would report -1 here, so this also shows that the size is given in
    // pixels and does not follow the screen's dots per inch.
    EXPECT_EQ(12, font.pixelSize());
    for (const char* name : {"cb_UsePitch", "tb_OnkaiLenUp", "Button1", "db_PitchKey_1", "Label1"})
        EXPECT_EQ(font, Native(name)->font()) << name;
    // The Japanese captions are drawn, not left as empty boxes: the font in
    // use, or the one fontconfig puts in for it, has the letters.
    const QFontMetrics metrics(font);
    for (const char* text : {"ピッチを調整する", "設定名", "読", "連続する同音階の偶数番目を調整", "○±"})
        for (QChar letter : ToQString(text)) EXPECT_TRUE(metrics.inFontUcs4(letter.unicode())) << text;
}

TEST_F(QtDialogTest, KeyListsHoldTheEightyFourNotesFromTheTop) {
    OpenDialog();
    for (const char* name : {"db_PitchKey_1", "db_PitchKey_2", "db_PitchKey_3"}) {
        const auto items = Items(name);
        // The index checks below depend on this count, so the test stops here if it is wrong.
        // Seven octaves of twelve notes run downwards from B7, which puts the C of octave n at (8
        // - n) * 12 - 1: C2 at 71 and C1 at 83, the last entry.
        ASSERT_EQ(84u, items.size()) << name;
        EXPECT_EQ("B7", items.front());
        EXPECT_EQ("A#7", items[1]);
        EXPECT_EQ("C2", items[71]);
        EXPECT_EQ("C1", items.back());
        EXPECT_FALSE(static_cast<QComboBox*>(Native(name))->isEditable()) << "a list without free text";
    }
    EXPECT_EQ("C2", Shown("db_PitchKey_1"));  // the default key of a first run
    EXPECT_TRUE(static_cast<QComboBox*>(Native("cb_Preset"))->isEditable());
}

class RangeRuleByTyping : public QtDialogTest, public ::testing::WithParamInterface<TTypedCase> {};

TEST_P(RangeRuleByTyping, AppliesWhenTheFocusMovesOn) {
    const TTypedCase& c = GetParam();
    OpenDialog();
    Type(c.Edit, c.Typed);
    EXPECT_EQ(c.Typed, Shown(c.Edit)) << "typing alone corrects nothing";
    PressKey(Qt::Key_Tab);
    EXPECT_NE(Native(c.Edit), QApplication::focusWidget());
    EXPECT_EQ(c.Shown, Shown(c.Edit));
    EXPECT_EQ(c.Shown, Form->Control(c.Edit).Text);
    // The whole event list is compared, so a second beep or a warning would fail the case as
    // surely as a missing beep.
    EXPECT_EQ(c.Beeps ? std::vector<std::string>{"beep"} : std::vector<std::string>{}, Ui.Events);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeRuleByTyping, ::testing::ValuesIn(RangeRuleTypingCases()),
                         [](const auto& row) { return CaseName(row.param); });

TEST_F(QtDialogTest, TabEntersAnEditWithItsTextSelected) {
    OpenDialog();
    FocusOn("tb_OnkaiLenUp");
    PressKey(Qt::Key_Tab);
    auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(next->text(), next->selectedText()) << "typing replaces the value";
}

TEST_F(QtDialogTest, FocusGoingToAnotherWindowIsNoLeavingOfTheBox) {
    OpenDialog();
    Type("tb_OnkaiLenUp", "1500");
    // A second top-level window takes the activation, so the edit loses the keyboard without the
    // focus moving inside the dialog. 1500 has to stay until the click on another edit, which
    // turns it into 1000.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Pump();
    EXPECT_EQ("1500", Shown("tb_OnkaiLenUp"));
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Click("tb_OnkaiLenDown");
    EXPECT_EQ("1000", Shown("tb_OnkaiLenUp")) << "a click elsewhere in the dialog leaves it";
}

// The function of the same name receives the fixture itself, and with it this window, its form and
// the recorded events, so the test here is only the binding to the Qt dialog.
TEST_F(QtDialogTest, ClearingThePitchBoxDisablesItsGroupsAndKeepsTheirState) { ClearingThePitchBoxDisablesItsGroupsAndKeepsTheirState(*this); }

TEST_F(QtDialogTest, EveryChangeOfABoxRunsItsHandler) { EveryChangeOfABoxRunsItsHandler(*this); }

TEST_F(QtDialogTest, TheScaleTransitionBoxStaysChecked) { TheScaleTransitionBoxStaysChecked(*this); }

TEST_F(QtDialogTest, PickingATabShowsThatPageAndTheSharedRow) {
    OpenDialog();
    ClickTab(1);
    EXPECT_EQ(1, Form->PageControl1.ItemIndex);
    EXPECT_TRUE(IsShown("cb_UseEnvAttack"));
    EXPECT_FALSE(IsShown("cb_UsePitch"));
    EXPECT_TRUE(IsShown("tb_PhraseSpace"));
    ExpectViewMatchesForm();
    // Ctrl+Tab turns the page, Ctrl+Shift+Tab back.
    FocusOn("tb_PhraseSpace");
    // With three pages the turn wraps round: from 1 to 2, from 2 to 0, and backwards from 0 to 2.
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(2, Form->PageControl1.ItemIndex) << "on to the preview";
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(0, Form->PageControl1.ItemIndex);
    EXPECT_TRUE(IsShown("cb_UsePitch"));
    // Qt reports Shift+Tab as Key_Backtab, so the key has to be given under that name along with
    // the Shift modifier.
    PressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(2, Form->PageControl1.ItemIndex);
    ExpectViewMatchesForm();
}

TEST_F(QtDialogTest, TabWalksThroughTheControlsOfThePageShown) {
    OpenDialog();
    FocusOn("cb_Preset");
    std::vector<std::string> reached;
    for (int step = 0; step < 80; ++step) {
        PressKey(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        for (const TControl& c : Form->Controls()) {
            QWidget* native = Window->ControlWidget(c.Name);
            // Focus can sit in a child of the form's control, as with the tab bar inside the page
            // control, so an ancestor counts as reached too. Names may repeat during the walk;
            // only whether a name occurs matters.
            if (native && (native == focus || native->isAncestorOf(focus))) reached.push_back(c.Name);
        }
    }
    auto seen = [&](const char* name) { return std::find(reached.begin(), reached.end(), name) != reached.end(); };
    EXPECT_TRUE(seen("btn_PreRead"));
    EXPECT_TRUE(seen("PageControl1")) << "the tabs, where the arrow keys turn the page";
    EXPECT_TRUE(seen("cb_UsePitch"));
    EXPECT_TRUE(seen("tb_OnkaiLenUp"));
    EXPECT_TRUE(seen("tb_PhraseSpace"));
    EXPECT_TRUE(seen("Button1"));
    EXPECT_FALSE(seen("cb_UseEnvAttack")) << "a control of the hidden page";
    EXPECT_FALSE(seen("Label1"));
}

// The tab bar takes the focus on the click, so the row shared by the pages is corrected from 3 to
// 5 as on any other leaving, and the new page already shows the corrected value.
TEST_F(QtDialogTest, AClickOnATabLeavesTheBoxFirst) {
    OpenDialog();
    Type("tb_PhraseSpace", "3");
    ClickTab(1);
    EXPECT_EQ("5", Shown("tb_PhraseSpace"));
    EXPECT_EQ(Window->Pages()->tabBar(), QApplication::focusWidget());
}

TEST_F(QtDialogTest, TheArrowKeysOnTheTabsTurnThePage) {
    OpenDialog();
    Window->Pages()->tabBar()->setFocus(Qt::TabFocusReason);
    PressKey(Qt::Key_Right);
    EXPECT_EQ(1, Form->PageControl1.ItemIndex);
    EXPECT_TRUE(IsShown("cb_UseEnvAttack"));
}

TEST_F(QtDialogTest, TypingIntoThePresetBoxClearsItsSelection) { TypingIntoThePresetBoxClearsItsSelection(*this); }

TEST_F(QtDialogTest, LeavingThePresetBoxWithAStoredNameTypedSelectsNothing) {
    OpenDialog();
    Type("cb_Preset", "デフォルト");
    PressKey(Qt::Key_Tab);
    // The typed text equals an entry of the list, yet the index must stay at -1 while the text
    // itself is kept.
    EXPECT_EQ(-1, Form->cb_Preset.ItemIndex) << "only a pick from the list selects an entry";
    EXPECT_EQ("デフォルト", Form->cb_Preset.Text);
    ExpectViewMatchesForm();
}

}  // namespace
}  // namespace sorvane::testing
