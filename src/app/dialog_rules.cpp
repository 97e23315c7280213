// The dialog's own rules: edit boxes kept in their ranges, controls enabled
// by their check boxes, and the copy between the controls and a settings record.
#include <string>
#include <utility>

#include "app/form.h"
#include "app/setting_table.h"
#include "document/stringtools.h"

namespace sorvane {

// ---- Range rule ----

// A wrong entry is replaced without a message. Text that is no whole number
// (full-width digits are one) gives the box's fallback with a beep, so that
// the user notices the value typed was not taken; a number out of the range
// is moved into it silently.
void TForm1::ApplyRange(TControl& Edit, TRangeRule Rule) {
    int typed = 0;
    if (!TryParseInt(Edit.Text, typed)) Ui_.Beep();
    const int value = ClampToRange(Rule, ReadEditInt(Edit));
    SetText(Edit, std::to_string(value));
    Edit.Fallback = value;
}

void TForm1::Int0_200(TControl& Edit) { ApplyRange(Edit, TRangeRule::Int0_200); }
void TForm1::Intm100_100(TControl& Edit) { ApplyRange(Edit, TRangeRule::Intm100_100); }
void TForm1::Int5_10000(TControl& Edit) { ApplyRange(Edit, TRangeRule::Int5_10000); }
void TForm1::Int0_1000(TControl& Edit) { ApplyRange(Edit, TRangeRule::Int0_1000); }
void TForm1::Intm1000_1000(TControl& Edit) { ApplyRange(Edit, TRangeRule::Intm1000_1000); }
void TForm1::Int0_100(TControl& Edit) { ApplyRange(Edit, TRangeRule::Int0_100); }
void TForm1::Int5_100(TControl& Edit) { ApplyRange(Edit, TRangeRule::Int5_100); }

// ---- Enabling rule ----

// A group's controls are enabled exactly when its box is checked and enabled.
void TForm1::EnableGroup(const TControl& Box) {
    const bool enabled = Box.Checked && Box.Enabled;
    for (TControl& c : Controls_)
        if (c.Group == Box.Name) SetEnabled(c, enabled);
}

void TForm1::RunClickHandler(const TControl& Box) {
    using THandler = void (TForm1::*)();
    const std::pair<const TControl*, THandler> handlers[] = {
        {&cb_UsePitch, &TForm1::cb_UsePitchClick},         {&cb_UsePitOnkai, &TForm1::cb_UsePitOnkaiClick},
        {&cb_UsePitOver, &TForm1::cb_UsePitOverClick},     {&cb_UsePitPrep, &TForm1::cb_UsePitPrepClick},
        {&cb_UsePitPhrase, &TForm1::cb_UsePitPhraseClick}, {&cb_UsePitNote, &TForm1::cb_UsePitNoteClick},
        {&cb_UsePitNomal, &TForm1::cb_UsePitNomalClick},   {&cb_UseEnvAttack, &TForm1::cb_UseEnvAttackClick},
        {&cb_UseEnvBoin, &TForm1::cb_UseEnvBoinClick},     {&cb_UseEnvPitch, &TForm1::cb_UseEnvPitchClick},
        {&cb_UseEnvPhrase, &TForm1::cb_UseEnvPhraseClick}, {&cb_UseEnvLong, &TForm1::cb_UseEnvLongClick},
        {&cb_UseEnvDiff, &TForm1::cb_UseEnvDiffClick},     {&cb_UseEnvGuusuu, &TForm1::cb_UseEnvGuusuuClick},
    };
    for (const auto& [box, handler] : handlers)
        if (box == &Box) (this->*handler)();
}

// The pitch groups' boxes are the switches that the master box governs.
void TForm1::cb_UsePitchClick() {
    for (const TSettingInfo& row : SettingTable())
        if (row.Kind == TSettingKind::Switch && cb_UsePitch.Name == row.Switch)
            SetEnabled(Control(row.Control), cb_UsePitch.Checked);
    for (const TSettingInfo& row : SettingTable())
        if (row.Kind == TSettingKind::Switch && cb_UsePitch.Name == row.Switch) RunClickHandler(Control(row.Control));
}

// The scale transition cannot be switched off: every run of the handler
// checks the box again.
void TForm1::cb_UsePitOnkaiClick() {
    SetChecked(cb_UsePitOnkai, true);
    EnableGroup(cb_UsePitOnkai);
}

void TForm1::cb_UsePitOverClick() { EnableGroup(cb_UsePitOver); }
void TForm1::cb_UsePitPrepClick() { EnableGroup(cb_UsePitPrep); }
void TForm1::cb_UsePitPhraseClick() { EnableGroup(cb_UsePitPhrase); }
void TForm1::cb_UsePitNoteClick() { EnableGroup(cb_UsePitNote); }
void TForm1::cb_UsePitNomalClick() { EnableGroup(cb_UsePitNomal); }
void TForm1::cb_UseEnvAttackClick() { EnableGroup(cb_UseEnvAttack); }
void TForm1::cb_UseEnvBoinClick() { EnableGroup(cb_UseEnvBoin); }
void TForm1::cb_UseEnvPitchClick() { EnableGroup(cb_UseEnvPitch); }
void TForm1::cb_UseEnvPhraseClick() { EnableGroup(cb_UseEnvPhrase); }
void TForm1::cb_UseEnvLongClick() { EnableGroup(cb_UseEnvLong); }
void TForm1::cb_UseEnvDiffClick() { EnableGroup(cb_UseEnvDiff); }
void TForm1::cb_UseEnvGuusuuClick() { EnableGroup(cb_UseEnvGuusuu); }

// The boxes that no other box governs, the master first: its handler runs
// those of the pitch groups.
void TForm1::UpdateControlStates() {
    for (const TSettingInfo& row : SettingTable())
        if (row.Kind == TSettingKind::Switch && !*row.Switch) RunClickHandler(Control(row.Control));
}

// ---- Copy between the controls and a record ----

void TForm1::FormToSetting(TVetraSetting& Out) {
    for (const TSettingInfo& row : SettingTable()) {
        const TControl& c = Control(row.Control);
        switch (row.Kind) {
            case TSettingKind::Name:
            case TSettingKind::Number: Out.*row.Text = c.Text; break;
            case TSettingKind::Switch: Out.*row.Flag = c.Checked; break;
            // The preview is no page of settings: the one shown before it is kept.
            case TSettingKind::Page: Out.*row.Index = c.ItemIndex == kPreviewPage ? SettingsPage_ : c.ItemIndex; break;
            case TSettingKind::Key: Out.*row.Index = c.ItemIndex; break;
        }
    }
}

// Texts, checks and selections change; the edits' fallbacks stay. Each box
// that changes runs its handler at once; UpdateControlStates at the end
// brings every enabled state into line whatever order they changed in.
void TForm1::SettingToForm(const TVetraSetting& In) {
    for (const TSettingInfo& row : SettingTable()) {
        TControl& c = Control(row.Control);
        switch (row.Kind) {
            case TSettingKind::Name:
                if (c.Text != In.*row.Text) {
                    // A selected entry always names what the box shows.
                    c.ItemIndex = -1;
                    SetText(c, In.*row.Text);
                }
                break;
            case TSettingKind::Page: SetPage(In.*row.Index); break;
            case TSettingKind::Switch: SetChecked(c, In.*row.Flag); break;
            case TSettingKind::Number: SetText(c, In.*row.Text); break;
            case TSettingKind::Key: SetItemIndex(c, In.*row.Index); break;
        }
    }
    UpdateControlStates();
}

}  // namespace sorvane
