/*
 * Works the dialog's preset box and its save, delete and read buttons, then compares three things:
 * the sections in the store, the names in the list, and the beeps, questions and warnings shown.
 * Section 0 holds the default and the presets follow from 1 without a gap, because listing stops
 * at the first number that is absent. The list is the dialog's own copy and may differ from the
 * store, which several cases pin down. Answers have to be queued before the click, since the
 * question is asked during it and an empty queue means No.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/form_fixture.h"

namespace sorvane {
namespace {

using Events = std::vector<std::string>;
using Names = std::vector<std::string>;

// A store holding the default section and presets named Names in sections
// 1 ... N, each marked by its name in OnkaiLenUp so moves can be followed.
struct TPresetFixture : testing::TFormFixture {
    explicit TPresetFixture(const Names& Presets) {
        TVetraSetting defaults = DefaultSettings("0");
        defaults.SettingName = kDefaultPresetName;
        StoreSettings(Store, defaults, "0");
        Put(Presets);
        // Comes last because the list is a snapshot: presets stored later do not show until it is
        // listed again.
        Form.ListPresets();
    }
    // Stores exactly the presets Presets in sections 1 ... N, as another
    // program leaves them behind the dialog's back.
    void Put(const Names& Presets) {
        // The body is empty because erase does the work: it returns 0 at the first missing number.
        // With sections 1 to 3 it removes three and stops at 4. The map is changed directly, so no
        // session is needed here.
        for (int n = 1; Store.Sections.erase(std::to_string(n)) > 0; ++n) {
        }
        for (std::size_t i = 0; i < Presets.size(); ++i) {
            TVetraSetting s = DefaultSettings("x");
            s.SettingName = Presets[i];
            // The mark equals the name. If moving a preset mixed two records, mark and name would
            // differ and Stored() would report it.
            s.OnkaiLenUp = Presets[i];
            StoreSettings(Store, s, std::to_string(i + 1));
        }
    }
    // The user types a name into the box.
    void Type(const std::string& Name) { Form.TextChanged(Index("cb_Preset"), Name); }
    // The user picks an entry of the list.
    void Pick(int Item) { Form.ItemSelected(Index("cb_Preset"), Item); }
    // The preset names of sections 1, 2, ... as stored, in order.
    Names Stored() {
        Names names;
        // Opening throws if the dialog has left the store open, so each call checks that too.
        TStoreSession session(Store);
        for (int n = 1; Store.SectionExists(std::to_string(n)); ++n) {
            TVetraSetting s;
            ReadSettings(Store, s, std::to_string(n));
            // Tests that save from the dialog and then call Stored() must first put the preset's
            // name into tb_OnkaiLenUp, or this check fails.
            EXPECT_EQ(s.OnkaiLenUp == s.SettingName, true) << "section " << n << " holds a mixed record";
            names.push_back(s.SettingName);
        }
        return names;
    }
    const Names& Listed() const { return Form.cb_Preset.Items; }
};

TEST(PresetsTest, ListingWalksTheSectionsFromZeroToTheFirstGap) {
    TPresetFixture f({"A", "B"});
    EXPECT_EQ(f.Listed(), (Names{"デフォルト", "A", "B"}));
    // The brackets alone create the section. The walk takes 0, 1 and 2, meets the empty 3 and
    // stops, so section 4 is not reached although it has a name.
    f.Store.Sections["3"];  // an empty subkey counts as absent
    f.Store.Sections["4"]["SettingName"] = std::string("beyond the gap");
    f.Form.ListPresets();
    EXPECT_EQ(f.Listed(), (Names{"デフォルト", "A", "B"}));
    EXPECT_EQ(f.Form.cb_Preset.Text, "");
}

TEST(PresetsTest, SavingANewNameAppendsASectionSilently) {
    TPresetFixture f({});
    f.Type("歌 1");
    f.Click("btn_PreWritec");
    TVetraSetting s;
    // Section 1 is loaded directly rather than through Stored(), because this record carries the
    // text of the dialog's box and not the fixture's mark.
    LoadSettings(f.Store, s, "1");
    EXPECT_EQ(s.SettingName, "歌 1");
    EXPECT_EQ(s.OnkaiLenUp, f.Form.tb_OnkaiLenUp.Text);
    EXPECT_EQ(f.Listed(), (Names{"デフォルト", "歌 1"}));
    EXPECT_TRUE(f.Ui.Events.empty());
    EXPECT_FALSE(f.Store.IsOpen);
}

TEST(PresetsTest, AFourthPresetGoesIntoSectionFour) {
    TPresetFixture f({"A", "B", "C"});
    f.Type("D");
    f.Form.tb_OnkaiLenUp.Text = "D";  // marks the record as the fixture does
    f.Click("btn_PreWritec");
    EXPECT_EQ(f.Stored(), (Names{"A", "B", "C", "D"}));
}

TEST(PresetsTest, OverwritingAskedAndAnsweredYesKeepsTheNumberAndMovesTheEntryToTheEnd) {
    TPresetFixture f({"A", "B", "C"});
    // Entry 0 is the default, so in a freshly made list the entry's number is also the section's
    // number.
    f.Pick(2);  // "B"
    f.Form.tb_OnkaiLenUp.Text = "B";
    f.Form.tb_Guusuu.Text = "55";
    f.Ui.Answers = {true};
    f.Click("btn_PreWritec");
    EXPECT_EQ(f.Ui.Events, (Events{"beep", "ask:\"B\" を上書しますか？"}));
    EXPECT_EQ(f.Stored(), (Names{"A", "B", "C"}));
    TVetraSetting s;
    LoadSettings(f.Store, s, "2");
    EXPECT_EQ(s.EnvGuusuuVol, "55");
    // Store and list part ways here: "B" stays in section 2, while its picked entry is taken out
    // and added again at the end.
    EXPECT_EQ(f.Listed(), (Names{"デフォルト", "A", "C", "B"}));
    EXPECT_EQ(f.Form.cb_Preset.Text, "B");
}

TEST(PresetsTest, OverwritingATypedNameAppendsASecondEntry) {
    TPresetFixture f({"A", "B"});
    // The name is typed, not picked, so the old entry stays in the list and adding the name gives
    // a second "A". The store still holds one.
    f.Type("A");
    f.Form.tb_OnkaiLenUp.Text = "A";
    f.Ui.Answers = {true};
    f.Click("btn_PreWritec");
    EXPECT_EQ(f.Stored(), (Names{"A", "B"}));
    EXPECT_EQ(f.Listed(), (Names{"デフォルト", "A", "B", "A"}));
}

TEST(PresetsTest, AnsweringNoChangesNothing) {
    struct TCase {
        const char* Button;
        const char* Question;
    };
    const TCase cases[] = {{"btn_PreWritec", "ask:\"B\" を上書しますか？"},
                           {"btn_PreDelete", "ask:\"B\" を削除しますか？"},
                           {"btn_PreRead", "ask:\"B\" を読み込みますか？"}};
    for (const TCase& c : cases) {
        TPresetFixture f({"A", "B", "C"});
        f.Pick(2);
        // Differs from what is stored, so a preset read in spite of the No would show in this box.
        f.Form.tb_Guusuu.Text = "55";
        // A copy of the whole map, so changes to any section or value are noticed.
        const auto storeBefore = f.Store.Sections;
        f.Click(c.Button);  // no answer queued: No
        EXPECT_EQ(f.Ui.Events, (Events{"beep", c.Question})) << c.Button;
        EXPECT_EQ(f.Store.Sections, storeBefore) << c.Button;
        EXPECT_EQ(f.Listed(), (Names{"デフォルト", "A", "B", "C"})) << c.Button;
        EXPECT_EQ(f.Form.cb_Preset.ItemIndex, 2) << c.Button;
        EXPECT_EQ(f.Form.tb_Guusuu.Text, "55") << c.Button;
        EXPECT_FALSE(f.Store.IsOpen) << c.Button;
    }
}

// While the user looks at a question the store is closed, so another program
// may change it; the answer then goes to the preset where it stands now.
TEST(PresetsTest, TheQuestionIsAskedWithTheStoreClosedAndTheAnswerFindsThePresetAfresh) {
    struct TCase {
        const char* Button;
        const char* Proves;
        Names Meanwhile;  // the presets another program left while the question was shown
        Names Left;
    };
    // Saving over a "B" deleted meanwhile adds it anew: {"A", "C"} becomes {"A", "C", "B"}.
    // Deleting it then does nothing. Where "B" has moved to section 1, the old number 2 would hit
    // "C".
    const TCase cases[] = {
        {"btn_PreWritec", "nothing changed", {"A", "B", "C"}, {"A", "B", "C"}},
        {"btn_PreWritec", "B moved down", {"B", "C"}, {"B", "C"}},
        {"btn_PreWritec", "B deleted", {"A", "C"}, {"A", "C", "B"}},
        {"btn_PreWritec", "D saved", {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        {"btn_PreDelete", "nothing changed", {"A", "B", "C"}, {"A", "C"}},
        {"btn_PreDelete", "B moved down", {"B", "C"}, {"C"}},
        {"btn_PreDelete", "B deleted", {"A", "C"}, {"A", "C"}},
        {"btn_PreDelete", "D saved", {"A", "B", "C", "D"}, {"A", "C", "D"}},
    };
    for (const TCase& c : cases) {
        const std::string what = std::string(c.Button) + ", " + c.Proves;
        TPresetFixture f({"A", "B", "C"});
        f.Pick(2);  // "B"
        f.Form.tb_OnkaiLenUp.Text = "B";
        f.Form.tb_Guusuu.Text = "55";
        f.Ui.Answers = {true};
        // Runs inside the click, between the question and its answer, and stands for the other
        // program.
        f.Ui.WhileAsking = [&] {
            EXPECT_FALSE(f.Store.IsOpen) << what;
            f.Put(c.Meanwhile);  // would throw on a store still open
        };
        f.Click(c.Button);
        // One side has to be a std::string: comparing two char pointers would compare addresses
        // and not the text.
        const bool saving = c.Button == std::string("btn_PreWritec");
        EXPECT_EQ(f.Ui.Events, (Events{"beep", saving ? "ask:\"B\" を上書しますか？" : "ask:\"B\" を削除しますか？"}))
            << what;
        EXPECT_EQ(f.Stored(), c.Left) << what;
        if (saving) {
            TVetraSetting s;
            // The position in Left plus 1 is the section: in {"A", "C", "B"} the name is at index
            // 2, so section 3 is read.
            LoadSettings(f.Store, s, std::to_string(std::find(c.Left.begin(), c.Left.end(), "B") - c.Left.begin() + 1));
            EXPECT_EQ(s.EnvGuusuuVol, "55") << what << ": the dialog's settings are saved";
        }
        EXPECT_FALSE(f.Store.IsOpen) << what;
    }
}

TEST(PresetsTest, DeletingClosesTheGap) {
    struct TCase {
        const char* Proves;
        int Picked;
        Names Left;
        Names Listed;
    };
    // Deleting the second of four moves "C" from section 3 to 2 and "D" from 4 to 3, then section
    // 4 has to go. For the last of four nothing moves.
    const TCase cases[] = {
        {"the second of four", 2, {"A", "C", "D"}, {"デフォルト", "A", "C", "D"}},
        {"the last of four", 4, {"A", "B", "C"}, {"デフォルト", "A", "B", "C"}},
        {"the first of four", 1, {"B", "C", "D"}, {"デフォルト", "B", "C", "D"}},
    };
    for (const TCase& c : cases) {
        TPresetFixture f({"A", "B", "C", "D"});
        f.Pick(c.Picked);
        f.Ui.Answers = {true};
        f.Click("btn_PreDelete");
        EXPECT_EQ(f.Stored(), c.Left) << c.Proves;
        // Stored() would not notice an empty section left behind, since that counts as absent; the
        // map itself does.
        EXPECT_EQ(f.Store.Sections.count("4"), 0u) << c.Proves;
        EXPECT_EQ(f.Listed(), c.Listed) << c.Proves;
        // One beep and one question, with no message after the deletion.
        EXPECT_EQ(f.Ui.Events.size(), 2u) << c.Proves;
    }
}

// Two presets of one name exist only when the store was edited by hand. One
// question deletes the first of them; the second moves down like any other,
// so no answer can leave a preset twice in the store.
TEST(PresetsTest, DeletingANameStoredTwiceRemovesOnlyTheFirst) {
    TPresetFixture f({"A", "B", "A", "C"});
    f.Type("A");
    // The second Yes is there to be left over: if a second question were asked, it would be agreed
    // to and both presets would vanish.
    f.Ui.Answers = {true, true};
    f.Click("btn_PreDelete");
    EXPECT_EQ(f.Ui.Events, (Events{"beep", "ask:\"A\" を削除しますか？"}));
    EXPECT_EQ(f.Stored(), (Names{"B", "A", "C"}));
    EXPECT_EQ(f.Store.Sections.count("4"), 0u);
}

TEST(PresetsTest, DeletingATypedNameLeavesItsEntryInTheList) {
    TPresetFixture f({"A", "B"});
    f.Type("A");
    f.Ui.Answers = {true};
    f.Click("btn_PreDelete");
    EXPECT_EQ(f.Stored(), (Names{"B"}));
    // Only a picked entry is taken out of the list, so "A" is still shown although the store no
    // longer has it.
    EXPECT_EQ(f.Listed(), (Names{"デフォルト", "A", "B"}));
}

TEST(PresetsTest, NamesAreComparedExactly) {
    TPresetFixture f({"Song"});
    f.Type("song");
    f.Click("btn_PreDelete");
    EXPECT_TRUE(f.Ui.Events.empty()) << "deleting a name not stored says nothing";
    EXPECT_EQ(f.Stored(), (Names{"Song"}));

    // The trailing blank makes this another name, so it is stored as a new preset without a
    // question about overwriting.
    f.Type("Song ");
    f.Form.tb_OnkaiLenUp.Text = "Song ";
    f.Click("btn_PreWritec");
    EXPECT_TRUE(f.Ui.Events.empty());
    EXPECT_EQ(f.Stored(), (Names{"Song", "Song "}));
}

TEST(PresetsTest, RefusalsWarnAfterABeepAndChangeNothing) {
    struct TCase {
        const char* Typed;
        const char* Button;
        const char* Warning;
    };
    // The default may be neither overwritten nor deleted, but it may be read, so that button is
    // missing from its rows.
    const TCase cases[] = {
        {"", "btn_PreRead", "warn:プリセット名を入力してください。"},
        {"", "btn_PreWritec", "warn:プリセット名を入力してください。"},
        {"", "btn_PreDelete", "warn:プリセット名を入力してください。"},
        {"デフォルト", "btn_PreWritec", "warn:デフォルトは上書できません。"},
        {"デフォルト", "btn_PreDelete", "warn:デフォルトは削除できません。"},
        {"nobody", "btn_PreRead", "warn:プリセットが見つかりません。"},
    };
    for (const TCase& c : cases) {
        TPresetFixture f({"A"});
        f.Type(c.Typed);
        const auto storeBefore = f.Store.Sections;
        const int opensBefore = f.Store.Opens;
        f.Click(c.Button);
        EXPECT_EQ(f.Ui.Events, (Events{"beep", c.Warning})) << c.Button << " " << c.Typed;
        EXPECT_EQ(f.Store.Sections, storeBefore);
        EXPECT_EQ(f.Listed(), (Names{"デフォルト", "A"}));
        if (std::string(c.Typed).empty()) {
            EXPECT_EQ(f.Store.Opens, opensBefore) << "the name is checked before the store is opened";
        }
    }
}

TEST(PresetsTest, ReadingAskedAndAnsweredYesShowsThePreset) {
    TPresetFixture f({"A"});
    TVetraSetting b = DefaultSettings("x");
    b.SettingName = "B";
    b.TabIndex = 1;
    b.UseEnvDiff = false;
    b.YuriPow = "12";
    // Stored after the dialog made its list, so the preset is found by its typed name in the store
    // and not through the list.
    StoreSettings(f.Store, b, "2");
    f.Type("B");
    f.Ui.Answers = {true};
    f.Click("btn_PreRead");
    EXPECT_EQ(f.Ui.Events, (Events{"beep", "ask:\"B\" を読み込みますか？"}));
    TVetraSetting shown;
    f.Form.FormToSetting(shown);
    EXPECT_EQ(shown, b);
    // Showing a preset also has to bring the boxes' enabled state into line: UseEnvDiff is false
    // here.
    EXPECT_FALSE(f.Form.tb_Diff.Enabled);
    EXPECT_EQ(f.Listed(), (Names{"デフォルト", "A"})) << "reading leaves the list alone";
}

TEST(PresetsTest, ReadingTheDefaultShowsTheBuiltInSettings) {
    TPresetFixture f({});
    // Moves the dialog away from the defaults first; otherwise the test would pass even if reading
    // did nothing.
    f.Form.tb_YuriPow.Text = "999";
    f.Pick(0);
    f.Ui.Answers = {true};
    f.Click("btn_PreRead");
    TVetraSetting shown;
    f.Form.FormToSetting(shown);
    TVetraSetting expected = DefaultSettings("x");
    expected.SettingName = kDefaultPresetName;
    EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace sorvane
