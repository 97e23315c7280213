#pragma once
// What the user does in the dialog and sees of it, the same in every window
// (Windows and Linux), written once against the test fixture of a window.
// A fixture D offers: OpenDialog(); Type(Name, UTF-8 text), Click(Name),
// ClickTab(Page), PickPreset(Item), FocusOn(Name), PressSpace(),
// PressEscape(), PressEnter(), CloseByFrame(); Shown(Name) (the UTF-8 text
// of an edit or combo box), Items(Name), IsChecked(Name), IsEnabled(Name),
// IsShown(Name), ShownPage(); ExpectViewMatchesForm(), PluginBytes(),
// Stored(Section, Name), SectionStored(Section); and the members Ui (a
// TRecordingUi), Form, Window (with IsOpen()), Original and Errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form.h"
#include "support/dialog_cases.h"

namespace sorvane::testing {

using TEvents = std::vector<std::string>;

template <typename TDialog>
void PresetButtonsWithAnEmptyNameWarnAfterABeep(TDialog& D) {
    D.OpenDialog();
    D.Type("cb_Preset", "");
    for (const char* button : {"btn_PreRead", "btn_PreWritec", "btn_PreDelete"}) {
        D.Ui.Events.clear();
        D.Click(button);
        EXPECT_EQ((TEvents{"beep", "warn:プリセット名を入力してください。"}), D.Ui.Events) << button;
    }
    EXPECT_FALSE(D.SectionStored("1"));
}

template <typename TDialog>
void PresetsAreSavedOverwrittenReadAndDeleted(TDialog& D) {
    D.OpenDialog();
    D.Type("cb_Preset", "歌 1");
    D.Type("tb_OnkaiLenUp", "1500");
    D.Click("btn_PreWritec");  // leaving the box for the button corrects it first
    EXPECT_TRUE(D.Ui.Events.empty()) << "a new name is saved without a word";
    EXPECT_EQ("歌 1", D.Stored("1", "SettingName"));
    EXPECT_EQ("1000", D.Stored("1", "OnkaiLenUp"));
    EXPECT_EQ((std::vector<std::string>{"デフォルト", "歌 1"}), D.Items("cb_Preset"));

    D.Type("tb_OnkaiLenUp", "300");
    D.Ui.Answers = {false};
    D.Click("btn_PreWritec");
    EXPECT_EQ((TEvents{"beep", "ask:\"歌 1\" を上書しますか？"}), D.Ui.Events);
    EXPECT_EQ("1000", D.Stored("1", "OnkaiLenUp")) << "No keeps the preset";
    D.Ui.Events.clear();
    D.Ui.Answers = {true};
    D.Click("btn_PreWritec");
    EXPECT_EQ("300", D.Stored("1", "OnkaiLenUp"));

    D.PickPreset(0);  // デフォルト, from the list
    EXPECT_EQ("デフォルト", D.Shown("cb_Preset"));
    D.Ui.Events.clear();
    D.Ui.Answers = {true};
    D.Click("btn_PreRead");
    EXPECT_EQ((TEvents{"beep", "ask:\"デフォルト\" を読み込みますか？"}), D.Ui.Events);
    EXPECT_EQ("80", D.Shown("tb_OnkaiLenUp")) << "the built-in default is shown";
    D.ExpectViewMatchesForm();

    D.Type("cb_Preset", "歌 1");
    D.Ui.Events.clear();
    D.Ui.Answers = {false};
    D.Click("btn_PreDelete");
    EXPECT_TRUE(D.SectionStored("1")) << "No deletes nothing";
    D.Ui.Events.clear();
    D.Ui.Answers = {true};
    D.Click("btn_PreDelete");
    EXPECT_EQ((TEvents{"beep", "ask:\"歌 1\" を削除しますか？"}), D.Ui.Events);
    EXPECT_FALSE(D.SectionStored("1"));
    EXPECT_TRUE(D.SectionStored("0"));
    D.ExpectViewMatchesForm();
    EXPECT_TRUE(D.Window->IsOpen());
}

template <typename TDialog>
void ReadingAPresetShowsItsPage(TDialog& D) {
    D.OpenDialog();
    D.ClickTab(1);
    D.Type("cb_Preset", "封筒");
    D.Click("btn_PreWritec");
    D.ClickTab(0);
    D.Ui.Answers = {true};
    D.Click("btn_PreRead");
    EXPECT_EQ(1, D.ShownPage());
    EXPECT_TRUE(D.IsShown("cb_UseEnvAttack"));
    EXPECT_FALSE(D.IsShown("cb_UsePitch"));
}

template <typename TDialog>
void TypingIntoThePresetBoxClearsItsSelection(TDialog& D) {
    D.OpenDialog();
    D.PickPreset(0);
    EXPECT_EQ(0, D.Form->cb_Preset.ItemIndex);
    EXPECT_EQ("デフォルト", D.Form->cb_Preset.Text);
    D.Type("cb_Preset", "歌");
    EXPECT_EQ(-1, D.Form->cb_Preset.ItemIndex);
    EXPECT_EQ("歌", D.Form->cb_Preset.Text);
    EXPECT_EQ("歌", D.Shown("cb_Preset"));
    D.ExpectViewMatchesForm();
}

template <typename TDialog>
void OkRewritesTheFileStoresNowAndCloses(TDialog& D) {
    D.OpenDialog();
    D.Type("tb_OnkaiLenUp", "1500");
    D.Click("Button1");
    EXPECT_FALSE(D.Window->IsOpen());
    EXPECT_TRUE(D.Errors.empty());
    const std::string written = D.PluginBytes();
    EXPECT_NE(D.Original, written);
    EXPECT_NE(std::string::npos, written.find("[#0000]\r\n"));
    EXPECT_NE(std::string::npos, written.find("PBW="));
    EXPECT_EQ(std::string::npos, written.find("[#PREV]")) << "context notes are not written";
    EXPECT_EQ("Now", D.Stored("Now", "SettingName"));
    EXPECT_EQ("1000", D.Stored("Now", "OnkaiLenUp")) << "the box was corrected before OK ran";
}

template <typename TDialog>
void TheSpaceBarOnOkRunsIt(TDialog& D) {
    D.OpenDialog();
    D.FocusOn("Button1");
    D.PressSpace();
    EXPECT_FALSE(D.Window->IsOpen());
    EXPECT_TRUE(D.SectionStored("Now"));
}

template <typename TDialog>
void CancelLeavesFileAndStore(TDialog& D, TCancelWay Way) {
    D.OpenDialog();
    D.Type("tb_OnkaiLenUp", "300");
    if (Way == TCancelWay::FrameCloseButton) D.CloseByFrame();
    else D.Click("Button2");
    EXPECT_FALSE(D.Window->IsOpen());
    EXPECT_EQ(D.Original, D.PluginBytes());
    EXPECT_FALSE(D.SectionStored("Now"));
    EXPECT_TRUE(D.Errors.empty());
}

// The input method confirms a conversion with Enter: it must never press OK.
template <typename TDialog>
void EnterDoesNothingByItself(TDialog& D) {
    D.OpenDialog();
    D.Type("tb_OnkaiLenUp", "1500");
    for (const char* focus : {"tb_OnkaiLenUp", "tb_PhraseSpace", "cb_Preset", "Button1", "cb_UsePitch", "PageControl1"}) {
        D.FocusOn(focus);
        D.PressEnter();
        EXPECT_TRUE(D.Window->IsOpen()) << focus;
    }
    EXPECT_EQ(D.Original, D.PluginBytes());
    EXPECT_FALSE(D.SectionStored("Now"));
    EXPECT_TRUE(D.Ui.Events.empty());
}

template <typename TDialog>
void EscapeCancelsFromAnyControl(TDialog& D) {
    for (const char* focus : {"tb_OnkaiLenUp", "cb_Preset", "db_PitchKey_1", "Button1", "PageControl1"}) {
        D.OpenDialog();
        if (std::string(focus) == "db_PitchKey_1") D.ClickTab(1);
        D.Type("tb_PhraseSpace", "150000");
        D.FocusOn(focus);
        D.PressEscape();
        EXPECT_FALSE(D.Window->IsOpen()) << focus;
        EXPECT_EQ(D.Original, D.PluginBytes()) << focus;
        EXPECT_FALSE(D.SectionStored("Now")) << focus;
        EXPECT_TRUE(D.Errors.empty()) << focus;
        D.Window.reset();
        D.Form.reset();
    }
}

template <typename TDialog>
void ClearingThePitchBoxDisablesItsGroupsAndKeepsTheirState(TDialog& D) {
    D.OpenDialog();
    D.Click("cb_UsePitch");
    EXPECT_FALSE(D.IsChecked("cb_UsePitch"));
    int disabledEdits = 0;
    for (const TControl& c : D.Form->Controls()) {
        if (c.Page != 0 || c.Name == "cb_UsePitch") continue;
        if (c.Kind == TControlKind::CheckBox) {
            EXPECT_FALSE(D.IsEnabled(c.Name)) << c.Name;
            EXPECT_TRUE(D.IsChecked(c.Name)) << c.Name;
        }
        if (c.Kind == TControlKind::Edit) {
            EXPECT_FALSE(D.IsEnabled(c.Name)) << c.Name;
            ++disabledEdits;
        }
    }
    EXPECT_EQ(20, disabledEdits);
    EXPECT_TRUE(D.IsEnabled("tb_PhraseSpace"));
    D.ExpectViewMatchesForm();

    D.Click("cb_UsePitOver");  // disabled boxes ignore the click
    D.Click("cb_UsePitch");
    EXPECT_TRUE(D.IsEnabled("cb_UsePitOver"));
    EXPECT_TRUE(D.IsEnabled("tb_OverPowUp"));
    D.ExpectViewMatchesForm();
}

template <typename TDialog>
void EveryChangeOfABoxRunsItsHandler(TDialog& D) {
    D.OpenDialog();
    D.ClickTab(1);
    D.Click("cb_UseEnvBoin");
    for (const char* vowel : {"tb_Boin_A", "tb_Boin_I", "tb_Boin_U", "tb_Boin_E", "tb_Boin_O", "tb_Boin_N"})
        EXPECT_FALSE(D.IsEnabled(vowel)) << vowel;
    EXPECT_TRUE(D.IsEnabled("tb_Diff"));
    EXPECT_TRUE(D.IsEnabled("tb_AttPower"));
    // The space bar changes the state as a click does.
    D.FocusOn("cb_UseEnvBoin");
    D.PressSpace();
    EXPECT_TRUE(D.IsChecked("cb_UseEnvBoin"));
    EXPECT_TRUE(D.IsEnabled("tb_Boin_A"));
    D.ExpectViewMatchesForm();
}

template <typename TDialog>
void TheScaleTransitionBoxStaysChecked(TDialog& D) {
    D.OpenDialog();
    D.Click("cb_UsePitOnkai");
    EXPECT_TRUE(D.IsChecked("cb_UsePitOnkai"));
    EXPECT_TRUE(D.IsEnabled("tb_OnkaiLenUp"));
    EXPECT_TRUE(D.IsEnabled("tb_OnkaiStartDown"));
}

// The preview page on the sample song: the picture, its button and the
// status line there, the first page's controls not; fitted to the selection.
template <typename TDialog>
void ThePreviewPageOpensOnTheWholeSelection(TDialog& D) {
    D.OpenDialog();
    EXPECT_EQ("30 音符を調整します", D.Shown("StatusBar1")) << "the status line, on every page";
    EXPECT_TRUE(D.IsShown("StatusBar1"));
    EXPECT_FALSE(D.IsShown("PaintBox1"));
    D.ClickTab(2);
    EXPECT_EQ(2, D.Form->PageControl1.ItemIndex);
    EXPECT_TRUE(D.IsShown("PaintBox1"));
    EXPECT_TRUE(D.IsShown("btn_PreviewAll"));
    EXPECT_FALSE(D.IsShown("cb_UsePitch"));
    EXPECT_TRUE(D.IsShown("StatusBar1"));
    const TPlotView all = D.Form->PreviewView();
    EXPECT_LT(all.StartMs, 0.0) << "fitted to the whole selection";
    EXPECT_GT(all.EndMs, 19000.0);
}

// 全体 fits the view to the whole selection again after a zoom or a scroll.
template <typename TDialog>
void ThePreviewAllButtonFitsAgain(TDialog& D, const TPlotView& Whole) {
    D.Click("btn_PreviewAll");
    EXPECT_NEAR(D.Form->PreviewView().StartMs, Whole.StartMs, 1e-6);
    EXPECT_NEAR(D.Form->PreviewView().EndMs, Whole.EndMs, 1e-6);
}

// The first note that is sung (nullptr where there is none).
inline const TPreviewNote* FirstSungNote(const TPreview& Preview) {
    for (const TPreviewNote& n : Preview.Notes)
        if (!n.Rest) return &n;
    return nullptr;
}

// Where the middle of Note stands across the picture's roll, at the view Whole.
inline double NoteMiddleX(const TPlotScene& Scene, const TPreviewNote& Note, const TPlotView& Whole) {
    return Scene.Roll.Left + ((Note.StartMs + Note.EndMs) / 2 - Whole.StartMs) / (Whole.EndMs - Whole.StartMs) *
                                 (Scene.Roll.Right - Scene.Roll.Left);
}

// What the status line says of a note under the mouse.
inline std::string HoverText(const TPreviewNote& Note) {
    return "[" + Note.Section + "]「" + Note.Lyric + "」 " + NoteName(Note.NoteNum);
}

}  // namespace sorvane::testing
