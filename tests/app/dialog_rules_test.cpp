/*
 * Drives the settings form through TFormFixture and checks what its controls hold afterwards:
 * corrected numbers, fallbacks, beeps, enabled state, round trips of a TVetraSetting record and
 * the geometry of the layout. Tests that need a form build a fresh one, act on it with Enter,
 * SetCheck or SettingToForm, then read the controls or collect them again with FormToSetting.
 * Small helpers reduce the form to sets of names or captions, so a whole state is compared at once
 * and an extra change fails as surely as a missing one. Many checks are table-driven, with the
 * row's label or control name printed on failure.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/form_fixture.h"
#include "app/form_layout.h"

namespace sorvane {
namespace {

using testing::TFormFixture;

// One row of the range test: Typed goes into the box named Box, and Shown is the text expected
// afterwards. Shown is also parsed as an integer, so it must be a plain whole number in every row.
struct TRangeCase {
    const char* Proves;
    const char* Box;
    const char* Typed;
    const char* Shown;
    bool Beeps;  // the text is no whole number: the box's fallback comes back with a beep
};

// Two outcomes are told apart. A whole number outside the range moves to the nearest bound in
// silence, so 250 in a box ending at 200 becomes 200; a text that is no whole number brings the
// fallback back with a beep.
TEST(DialogRulesTest, RangeRuleCorrectsWhatTheUserLeavesInABox) {
    const TRangeCase cases[] = {
        {"above the range", "tb_Boin_A", "250", "200", false},
        {"letters give the initial fallback", "tb_Boin_A", "abc", "100", true},
        {"empty gives the initial fallback, not the stored text", "tb_AttPower", "", "0", true},
        {"upper bound is one hundred thousand", "tb_PhraseSpace", "150000", "100000", false},
        {"lower bound 5", "tb_PhraseSpace", "3", "5", false},
        {"negative lower bound", "tb_PitchCenter", "-250", "-100", false},
        {"0 below 5 ... 100", "tb_GensuiCycle", "0", "5", false},
        {"plus sign", "tb_OnkaiLenUp", "+7", "7", false},
        {"leading zeros", "tb_OnkaiLenUp", "007", "7", false},
        {"leading blanks", "tb_OnkaiLenUp", "  42", "42", false},
        {"a fraction gives the fallback", "tb_OnkaiLenUp", "12.5", "100", true},
        {"a trailing blank is dropped, as in every number the program reads", "tb_OnkaiLenUp", "42 ", "42", false},
        {"full-width digits and minus as an input method types them", "tb_OnkaiStartUp", "－１２", "-12", false},
        {"full-width digits out of the range", "tb_Boin_A", "１２０", "120", false},
        {"the minus sign U+2212 and a full-width digit", "tb_Diff", "−５", "-5", false},
        {"full-width digits with a letter stay no number", "tb_Boin_A", "１２a", "100", true},
        {"a full-width plus sign", "tb_OnkaiLenUp", "＋３０", "30", false},
        {"two signs give the fallback", "tb_OnkaiStartUp", "+-5", "-50", true},
        {"beyond 32 bits gives the fallback", "tb_OnkaiStartUp", "99999999999", "-50", true},
        {"minus zero", "tb_Diff", "-0", "0", false},
        {"-1000 ... 1000", "tb_OverPowDown", "-1001", "-1000", false},
        {"0 ... 100", "tb_GensuiPow", "101", "100", false},
        {"0 ... 1000 lower bound", "tb_YuriPow", "-3", "0", false},
        {"-100 ... 100", "tb_Diff", "150", "100", false},
    };
    for (const TRangeCase& c : cases) {
        // A new form for each row keeps rows independent. With a shared one, the accepted 42 would
        // become the fallback of tb_OnkaiLenUp, and the later row typing 12.5 would no longer get
        // the initial 100.
        TFormFixture f;
        f.Enter(c.Box, c.Typed);
        EXPECT_EQ(f.Form.Control(c.Box).Text, c.Shown) << c.Proves;
        // The fallback must follow the corrected value, not the typed one: after 250 it is 200.
        // Where the text was rejected, this shows that the fallback stayed as it was.
        EXPECT_EQ(f.Form.Control(c.Box).Fallback, std::stoi(c.Shown)) << c.Proves;
        // The complete event list is compared, so a silent correction must leave it empty and a
        // rejected text must add exactly one beep.
        EXPECT_EQ(f.Ui.Events, c.Beeps ? std::vector<std::string>{"beep"} : std::vector<std::string>{})
            << c.Proves << ": corrected without a word";
    }
}

// An accepted entry replaces the initial fallback: after 150, the letter x brings back 150 and not
// the initial 100. Showing a record then changes the text to 100 but leaves the fallback at 150,
// so text and fallback may differ until the next entry.
TEST(DialogRulesTest, TheFallbackIsTheLastAcceptedValue) {
    TFormFixture f;
    f.Enter("tb_Boin_A", "150");
    f.Enter("tb_Boin_A", "x");
    EXPECT_EQ(f.Form.tb_Boin_A.Text, "150");
    TVetraSetting s = DefaultSettings("Now");
    f.Form.SettingToForm(s);
    EXPECT_EQ(f.Form.tb_Boin_A.Text, "100");
    EXPECT_EQ(f.Form.tb_Boin_A.Fallback, 150) << "showing settings leaves the fallbacks";
}

// The boxes' ranges and initial fallbacks, as the stored settings expect them.
struct TBoxCase {
    const char* Box;
    // Both bounds are themselves accepted values: 3 typed into tb_PhraseSpace becomes 5, its Min,
    // and 150000 becomes 100000, its Max.
    int Min;
    int Max;
    int Fallback;
};

TEST(DialogRulesTest, EveryEditHasItsRangeAndInitialFallback) {
    const TBoxCase boxes[] = {
        {"tb_OnkaiLenUp", 0, 1000, 100},        {"tb_OnkaiStartUp", -1000, 1000, -50},
        {"tb_OnkaiLenDown", 0, 1000, 100},      {"tb_OnkaiStartDown", -1000, 1000, -100},
        {"tb_OverPowUp", -1000, 1000, 100},     {"tb_OverPowDown", -1000, 1000, 100},
        {"tb_PrepPow", -1000, 1000, 20},        {"tb_PrepPowDown", -1000, 1000, 0},
        {"tb_PrepLen", 0, 1000, 100},           {"tb_PhrasePow", -1000, 1000, 100},
        {"tb_PhraseLen", 0, 1000, 100},         {"tb_NotePow", -1000, 1000, 100},
        {"tb_NoteLen", 0, 1000, 100},           {"tb_YuriPow", 0, 1000, 100},
        {"tb_YuriCycle", 5, 100000, 100},       {"tb_NomalPow", 0, 1000, 100},
        {"tb_NomalCycle", 5, 100000, 100},      {"tb_GensuiPow", 0, 100, 100},
        {"tb_GensuiCycle", 5, 100, 100},        {"tb_PitchCenter", -100, 100, -100},
        {"tb_PhraseSpace", 5, 100000, 300},     {"tb_AttPower", 0, 200, 0},
        {"tb_AttStart", -1000, 1000, 20},       {"tb_AttBand", 5, 100000, 20},
        {"tb_Boin_A", 0, 200, 100},             {"tb_Boin_I", 0, 200, 70},
        {"tb_Boin_U", 0, 200, 75},              {"tb_Boin_E", 0, 200, 70},
        {"tb_Boin_O", 0, 200, 90},              {"tb_Boin_N", 0, 200, 50},
        {"tb_Pitch_1", 0, 200, 30},             {"tb_Pitch_2", 0, 200, 110},
        {"tb_Pitch_3", 0, 200, 50},             {"tb_PhraseHead", 0, 200, 130},
        {"tb_PhraseMin", 0, 200, 60},           {"tb_PhraseMax", 0, 200, 120},
        {"tb_PhraseFoot", 0, 200, 130},         {"tb_LongLong", 5, 100000, 500},
        {"tb_LongPre", 0, 200, 50},             {"tb_LongMax", 0, 200, 140},
        {"tb_Diff", -100, 100, 20},             {"tb_Guusuu", 0, 200, 70},
    };
    TFormFixture f;
    int edits = 0;
    // Each comparison adds 1 or 0, which counts the edit boxes. Matching that count against the
    // table makes a newly added edit fail here until it gets a row.
    for (const TControl& c : f.Form.Controls()) edits += c.Kind == TControlKind::Edit;
    EXPECT_EQ(edits, static_cast<int>(std::size(boxes))) << "an edit box without a row here";
    for (const TBoxCase& b : boxes) {
        const TControl& c = f.Form.Control(b.Box);
        EXPECT_EQ(c.Kind, TControlKind::Edit) << b.Box;
        EXPECT_EQ(RangeMin(c.Range), b.Min) << b.Box;
        EXPECT_EQ(RangeMax(c.Range), b.Max) << b.Box;
        EXPECT_EQ(c.InitialFallback, b.Fallback) << b.Box;
        // On a new form nothing has been entered yet, so the current fallback must still equal the
        // initial one.
        EXPECT_EQ(c.Fallback, b.Fallback) << b.Box;
    }
}

// The disabled controls the user works with; labels follow their group (below).
std::set<std::string> Disabled(const TForm1& Form) {
    // The ordered set makes comparisons independent of the order in which the form lists its
    // controls.
    std::set<std::string> names;
    for (const TControl& c : Form.Controls())
        if (!c.Enabled && c.Kind != TControlKind::Label) names.insert(c.Name);
    return names;
}

// The captions of the labels shown grey.
std::multiset<std::string> GreyLabels(const TForm1& Form) {
    // A multiset, because captions repeat within a group: the cb_UseEnvLong group has two "%"
    // labels, and a plain set would not notice if one of them stayed black.
    std::multiset<std::string> captions;
    for (const TControl& c : Form.Controls())
        if (!c.Enabled && c.Kind == TControlKind::Label) captions.insert(c.Caption);
    return captions;
}

// A group's texts (row captions, column heads, units) turn grey with its
// boxes, so that no text seems to offer a box the user cannot change.
TEST(DialogRulesTest, LabelsTurnGreyWithTheirGroup) {
    const std::pair<const char*, std::multiset<std::string>> groups[] = {
        {"cb_UseEnvBoin", {"あ", "い", "う", "え", "お", "ん", "%"}},
        {"cb_UseEnvDiff", {"±", "%"}},
        {"cb_UseEnvLong", {"長さ", "Tick以上", "タメ", "%", "ピーク", "%"}},
        {"cb_UsePitOver", {"上がるとき", "cent", "下がるとき", "cent"}},
    };
    for (const auto& [box, captions] : groups) {
        TFormFixture f;
        f.SetCheck(box, false);
        EXPECT_EQ(GreyLabels(f.Form), captions) << box;
        // Ticking the box again must undo the whole change, leaving no label grey.
        f.SetCheck(box, true);
        EXPECT_TRUE(GreyLabels(f.Form).empty()) << box;
    }
    // Without the master box every text of the pitch page's groups is grey;
    // the texts outside any group never are.
    TFormFixture f;
    f.SetCheck("cb_UsePitch", false);
    for (const TControl& c : f.Form.Controls()) {
        if (c.Kind != TControlKind::Label) continue;
        // Page 0 is the pitch page, so its labels must be grey while those of the other page and
        // those shown on all pages stay enabled.
        EXPECT_EQ(c.Enabled, c.Page != 0) << c.Name << " " << c.Caption;
        // Checked in both directions: a label without a group must lie on all pages, and a label
        // on a single page must name a group.
        EXPECT_EQ(c.Group.empty(), c.Page == kAllPages) << c.Name << " " << c.Caption;
    }
}

// Clears one group box before the master box, so that the test can tell a group disabled by its
// own box from one disabled by the master.
TEST(DialogRulesTest, ClearingThePitchBoxDisablesThePitchPageAndKeepsItsValues) {
    TFormFixture f;
    f.Enter("tb_OverPowUp", "33");
    f.SetCheck("cb_UsePitOver", false);
    f.SetCheck("cb_UsePitch", false);

    const std::set<std::string> disabled = Disabled(f.Form);
    EXPECT_EQ(disabled.size(), 26u) << "six group boxes and twenty edits";
    for (const TControl& c : f.Form.Controls()) {
        const bool pitchGroupBox = c.Kind == TControlKind::CheckBox && c.Page == 0 && c.Name != "cb_UsePitch";
        const bool pitchEdit = c.Kind == TControlKind::Edit && c.Page == 0;
        // Comparing the two conditions for every control catches both a pitch control left enabled
        // and a foreign control disabled by mistake. The master box itself must stay enabled, or
        // the user could not tick it again.
        EXPECT_EQ(disabled.count(c.Name) == 1, pitchGroupBox || pitchEdit) << c.Name;
    }
    // Disabling must not touch Checked or Text: the cleared box stays cleared, the ticked one
    // stays ticked, and the entered 33 survives.
    EXPECT_FALSE(f.Form.cb_UsePitOver.Checked);
    EXPECT_TRUE(f.Form.cb_UsePitPrep.Checked);
    EXPECT_EQ(f.Form.tb_OverPowUp.Text, "33");

    f.SetCheck("cb_UsePitch", true);
    // Restoring the master does not enable everything. The group of cb_UsePitOver stays disabled
    // because its own box is still cleared, so 26 disabled controls shrink to two.
    EXPECT_EQ(Disabled(f.Form), (std::set<std::string>{"tb_OverPowUp", "tb_OverPowDown"}));
}

// Exact set equality proves that clearing a box disables all its members and nothing else, the box
// itself included. The key lists (db_ names) count as members beside the edits.
TEST(DialogRulesTest, EachEnvelopeBoxGovernsExactlyItsGroup) {
    const std::pair<const char*, std::set<std::string>> groups[] = {
        {"cb_UseEnvAttack", {"tb_AttPower", "tb_AttBand", "tb_AttStart"}},
        {"cb_UseEnvBoin", {"tb_Boin_A", "tb_Boin_I", "tb_Boin_U", "tb_Boin_E", "tb_Boin_O", "tb_Boin_N"}},
        {"cb_UseEnvPitch",
         {"db_PitchKey_1", "tb_Pitch_1", "db_PitchKey_2", "tb_Pitch_2", "db_PitchKey_3", "tb_Pitch_3"}},
        {"cb_UseEnvPhrase", {"tb_PhraseMin", "tb_PhraseMax", "tb_PhraseHead", "tb_PhraseFoot"}},
        {"cb_UseEnvLong", {"tb_LongLong", "tb_LongPre", "tb_LongMax"}},
        {"cb_UseEnvDiff", {"tb_Diff"}},
        {"cb_UseEnvGuusuu", {"tb_Guusuu"}},
    };
    for (const auto& [box, members] : groups) {
        TFormFixture f;
        f.SetCheck(box, false);
        EXPECT_EQ(Disabled(f.Form), members) << box;
        f.SetCheck(box, true);
        EXPECT_TRUE(Disabled(f.Form).empty()) << box;
    }
}

TEST(DialogRulesTest, TheScaleTransitionBoxCannotBeCleared) {
    TFormFixture f;
    // Taken before the click, as the mark that the box's own revision must pass.
    const unsigned long before = f.Form.Revision();
    f.SetCheck("cb_UsePitOnkai", false);
    EXPECT_TRUE(f.Form.cb_UsePitOnkai.Checked);
    // Checked is true before and after the click, so its value alone shows no change; the higher
    // revision is what signals the redraw.
    EXPECT_GT(f.Form.cb_UsePitOnkai.Revision, before) << "the view must redraw the box it cleared";
    EXPECT_TRUE(f.Form.tb_OnkaiLenUp.Enabled);

    TVetraSetting s = DefaultSettings("Now");
    // The rule also holds for stored settings: a record with the flag off is shown ticked and
    // collected as true.
    s.UsePitOnkai = false;
    f.Form.SettingToForm(s);
    TVetraSetting out;
    f.Form.FormToSetting(out);
    EXPECT_TRUE(out.UsePitOnkai);
}

// The record mixes unusual values on purpose, since loading and collecting must neither correct
// nor drop them. Range rules apply when a box is left, not when a record is shown.
TEST(DialogRulesTest, SettingToFormAndBackGivesTheSameRecord) {
    TFormFixture f;
    TVetraSetting s = DefaultSettings("mine");
    s.TabIndex = 1;
    s.UsePitch = false;
    s.UseEnvLong = false;
    s.PitchCenter = "not a number";  // shown and collected unchanged
    s.EnvBoinVol_U = "999";          // out of range: corrected only when the user leaves the box
    s.EnvNoteVol_NoteNum3 = 0;
    f.Form.SettingToForm(s);

    EXPECT_EQ(f.Form.PageControl1.ItemIndex, 1);
    EXPECT_TRUE(f.Form.IsVisible(f.Form.tb_Boin_A));
    EXPECT_FALSE(f.Form.IsVisible(f.Form.tb_OnkaiLenUp));
    EXPECT_TRUE(f.Form.IsVisible(f.Form.tb_PhraseSpace));
    // Index 0 is the first entry of the key list, which is B7, so zero is a valid selection and
    // not an empty one.
    EXPECT_EQ(f.Form.db_PitchKey_3.Text, "B7");
    EXPECT_FALSE(f.Form.cb_UsePitOver.Enabled);
    EXPECT_FALSE(f.Form.tb_LongMax.Enabled);

    TVetraSetting out;
    f.Form.FormToSetting(out);
    EXPECT_EQ(out, s);
}

// Valid key indexes are 0 to 83, so 84 is the first one past the end. Both 84 and -5 select
// nothing and come back as -1: the original number is lost, unlike the out-of-range texts of the
// edits.
TEST(DialogRulesTest, KeyIndexOutsideTheListSelectsNothingAndIsCollectedAsMinusOne) {
    TFormFixture f;
    TVetraSetting s = DefaultSettings("Now");
    s.EnvNoteVol_NoteNum1 = 84;
    s.EnvNoteVol_NoteNum2 = -5;
    s.TabIndex = 7;
    f.Form.SettingToForm(s);
    EXPECT_EQ(f.Form.db_PitchKey_1.ItemIndex, -1);
    EXPECT_EQ(f.Form.db_PitchKey_1.Text, "");
    EXPECT_EQ(f.Form.PageControl1.ItemIndex, 0) << "a page index other than 0 or 1 shows the first page";
    TVetraSetting out;
    f.Form.FormToSetting(out);
    EXPECT_EQ(out.EnvNoteVol_NoteNum1, -1);
    EXPECT_EQ(out.EnvNoteVol_NoteNum2, -1);
    // The untouched third key keeps its default index 23, showing that the two bad indexes do not
    // disturb it.
    EXPECT_EQ(out.EnvNoteVol_NoteNum3, 23);
}

// Seven octaves of twelve names run downwards, so the C of octave n sits at (7 - n) * 12 + 11: C5
// is 2 * 12 + 11 = 35 and C1 is 83. Stored settings hold these indexes, so reordering the list
// would change their meaning.
TEST(DialogRulesTest, KeyListHoldsEightyFourNamesFromB7DownToC1) {
    const std::vector<std::string>& keys = KeyNames();
    // ASSERT stops the test on a wrong size, because the fixed indexes below would otherwise read
    // past the end of the vector.
    ASSERT_EQ(keys.size(), 84u);
    EXPECT_EQ(keys[0], "B7");
    EXPECT_EQ(keys[1], "A#7");
    EXPECT_EQ(keys[11], "C7");
    EXPECT_EQ(keys[12], "B6");
    EXPECT_EQ(keys[23], "C6");
    EXPECT_EQ(keys[35], "C5");
    EXPECT_EQ(keys[71], "C2");
    EXPECT_EQ(keys[83], "C1");
}

// Strict comparisons let neighbours touch: a box from 0 with width 10 and another starting at 10
// do not overlap.
bool Overlap(const TBounds& a, const TBounds& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

// Edges may coincide, so a rectangle lies inside itself.
bool Inside(const TBounds& inner, const TBounds& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top &&
           inner.Left + inner.Width <= outer.Left + outer.Width && inner.Top + inner.Height <= outer.Top + outer.Height;
}

TEST(DialogRulesTest, LayoutFitsTheClientAreaWithoutOverlaps) {
    TFormFixture f;
    const std::deque<TControl>& controls = f.Form.Controls();
    const TBounds client{0, 0, kClientWidth, kClientHeight};
    // The first sheet's bounds serve as the area for the controls of both pages.
    const TBounds pageArea = f.Form.TabSheet1.Bounds;
    EXPECT_TRUE(Inside(pageArea, f.Form.PageControl1.Bounds));
    for (const TControl& c : controls) {
        EXPECT_TRUE(Inside(c.Bounds, client)) << c.Name;
        if (c.Page != kAllPages && c.Kind != TControlKind::Page) {
            EXPECT_TRUE(Inside(c.Bounds, pageArea)) << c.Name;
        }
        if (c.Page == kAllPages && c.Kind != TControlKind::PageControl) {
            EXPECT_FALSE(Overlap(c.Bounds, f.Form.PageControl1.Bounds)) << c.Name << " hides under the pages";
        }
        if (c.Kind == TControlKind::CheckBox || c.Kind == TControlKind::Label || c.Kind == TControlKind::Button) {
            EXPECT_GE(c.Bounds.Width, CaptionWidth(c.Caption)) << c.Name << " clips its caption";
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Starting at i + 1 visits each pair once and never compares a control with itself.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const TControl& a = controls[i];
            const TControl& b = controls[j];
            // Page controls and pages enclose other controls by design, so pairs with one of them
            // are left out.
            const bool container = a.Kind == TControlKind::PageControl || a.Kind == TControlKind::Page ||
                                   b.Kind == TControlKind::PageControl || b.Kind == TControlKind::Page;
            // Controls on different pages may occupy the same place, as they are not shown
            // together; one that appears on all pages must keep clear of both.
            const bool sameView = a.Page == b.Page || a.Page == kAllPages || b.Page == kAllPages;
            if (!container && sameView) {
                EXPECT_FALSE(Overlap(a.Bounds, b.Bounds)) << a.Name << " / " << b.Name;
            }
        }
    }
}

TEST(DialogRulesTest, ControlNamesAreUniqueAndGroupsNameTheirCheckBox) {
    TFormFixture f;
    std::set<std::string> names;
    for (const TControl& c : f.Form.Controls()) {
        // insert reports false in second when the name is already there. Unique names matter
        // because the form's controls are looked up by name throughout these tests.
        EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
        if (!c.Group.empty()) {
            // Group holds the name of the check box that governs the control, so it must resolve
            // to a control of that kind.
            EXPECT_EQ(f.Form.Control(c.Group).Kind, TControlKind::CheckBox) << c.Name;
        }
    }
    EXPECT_EQ(f.Form.cb_UseEnvDiff.Tooltip, "隣の音符より高いとき+○%  低いとき-○%");
    EXPECT_EQ(f.Form.TabSheet1.Caption, "ピッチ");
    EXPECT_EQ(f.Form.TabSheet2.Caption, "エンベロープ");
}

}  // namespace
}  // namespace sorvane
