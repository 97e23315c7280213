// The dialog's own rules: edit boxes kept in their ranges, controls enabled
// by their check boxes, and the copy between the controls and a settings record.
#include <string>
#include <utility>
#include <vector>

#include "app/form.h"
#include "app/int_text.h"

namespace sorvane {

// ---- Range rule ----

// A wrong entry is replaced silently: no message, no beep.
void TForm1::ApplyRange(TControl& Edit, TRangeRule Rule) {
    int value = ReadEditInt(Edit);
    if (value < RangeMin(Rule)) value = RangeMin(Rule);
    if (value > RangeMax(Rule)) value = RangeMax(Rule);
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

void TForm1::cb_UsePitchClick() {
    TControl* groups[] = {&cb_UsePitOnkai, &cb_UsePitOver, &cb_UsePitPrep,
                          &cb_UsePitPhrase, &cb_UsePitNote, &cb_UsePitNomal};
    for (TControl* box : groups) SetEnabled(*box, cb_UsePitch.Checked);
    for (TControl* box : groups) RunClickHandler(*box);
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

void TForm1::UpdateControlStates() {
    cb_UsePitchClick();
    cb_UseEnvAttackClick();
    cb_UseEnvBoinClick();
    cb_UseEnvPitchClick();
    cb_UseEnvPhraseClick();
    cb_UseEnvLongClick();
    cb_UseEnvDiffClick();
    cb_UseEnvGuusuuClick();
}

// ---- Copy between the controls and a record ----

namespace {

template <typename Field>
using TPairs = std::vector<std::pair<Field TVetraSetting::*, TControl*>>;

TPairs<bool> SwitchPairs(TForm1& F) {
    using S = TVetraSetting;
    return {{&S::UsePitch, &F.cb_UsePitch},         {&S::UseEnvInit, &F.cb_UseEnvAttack},
            {&S::UseEnvBoin, &F.cb_UseEnvBoin},     {&S::UseEnvPitch, &F.cb_UseEnvPitch},
            {&S::UseEnvPhrase, &F.cb_UseEnvPhrase}, {&S::UseEnvLong, &F.cb_UseEnvLong},
            {&S::UseEnvDiff, &F.cb_UseEnvDiff},     {&S::UseEnvGuusuu, &F.cb_UseEnvGuusuu},
            {&S::UsePitOnkai, &F.cb_UsePitOnkai},   {&S::UsePitOver, &F.cb_UsePitOver},
            {&S::UsePitPrep, &F.cb_UsePitPrep},     {&S::UsePitPhrase, &F.cb_UsePitPhrase},
            {&S::UsePitNote, &F.cb_UsePitNote},     {&S::UsePitNomal, &F.cb_UsePitNomal}};
}

TPairs<std::string> TextPairs(TForm1& F) {
    using S = TVetraSetting;
    return {{&S::OnkaiLenUp, &F.tb_OnkaiLenUp},
            {&S::OnkaiStartUp, &F.tb_OnkaiStartUp},
            {&S::OnkaiLenDown, &F.tb_OnkaiLenDown},
            {&S::OnkaiStartDown, &F.tb_OnkaiStartDown},
            {&S::OverPowUp, &F.tb_OverPowUp},
            {&S::OverPowDown, &F.tb_OverPowDown},
            {&S::PrepPowUp, &F.tb_PrepPow},
            {&S::PrepPowDown, &F.tb_PrepPowDown},
            {&S::PrepLen, &F.tb_PrepLen},
            {&S::PhrasePow, &F.tb_PhrasePow},
            {&S::PhraseLen, &F.tb_PhraseLen},
            {&S::NotePow, &F.tb_NotePow},
            {&S::NoteLen, &F.tb_NoteLen},
            {&S::YuriPow, &F.tb_YuriPow},
            {&S::YuriCycle, &F.tb_YuriCycle},
            {&S::NomalPow, &F.tb_NomalPow},
            {&S::NomalCycle, &F.tb_NomalCycle},
            {&S::GensuiPow, &F.tb_GensuiPow},
            {&S::GensuiCycle, &F.tb_GensuiCycle},
            {&S::PitchCenter, &F.tb_PitchCenter},
            {&S::PhraseSpace, &F.tb_PhraseSpace},
            {&S::EnvAttackBand, &F.tb_AttBand},
            {&S::EnvAttackVol, &F.tb_AttPower},
            {&S::EnvAttackStart, &F.tb_AttStart},
            {&S::EnvNoteVol_Volume1, &F.tb_Pitch_1},
            {&S::EnvNoteVol_Volume2, &F.tb_Pitch_2},
            {&S::EnvNoteVol_Volume3, &F.tb_Pitch_3},
            {&S::EnvNumDiffVol, &F.tb_Diff},
            {&S::EnvGuusuuVol, &F.tb_Guusuu},
            {&S::LongNoteLength, &F.tb_LongLong},
            {&S::EnvLongVol, &F.tb_LongMax},
            {&S::EnvLongPreVol, &F.tb_LongPre},
            {&S::EnvPhraseMaxVol, &F.tb_PhraseMax},
            {&S::EnvPhraseMinVol, &F.tb_PhraseMin},
            {&S::EnvPhraseHeadVol, &F.tb_PhraseHead},
            {&S::EnvPhraseFootVol, &F.tb_PhraseFoot},
            {&S::EnvBoinVol_A, &F.tb_Boin_A},
            {&S::EnvBoinVol_I, &F.tb_Boin_I},
            {&S::EnvBoinVol_U, &F.tb_Boin_U},
            {&S::EnvBoinVol_E, &F.tb_Boin_E},
            {&S::EnvBoinVol_O, &F.tb_Boin_O},
            {&S::EnvBoinVol_N, &F.tb_Boin_N}};
}

TPairs<int> KeyPairs(TForm1& F) {
    using S = TVetraSetting;
    return {{&S::EnvNoteVol_NoteNum1, &F.db_PitchKey_1},
            {&S::EnvNoteVol_NoteNum2, &F.db_PitchKey_2},
            {&S::EnvNoteVol_NoteNum3, &F.db_PitchKey_3}};
}

}  // namespace

void TForm1::FormToSetting(TVetraSetting& Out) {
    Out.SettingName = cb_Preset.Text;
    Out.TabIndex = PageControl1.ItemIndex;
    for (const auto& [field, box] : SwitchPairs(*this)) Out.*field = box->Checked;
    for (const auto& [field, edit] : TextPairs(*this)) Out.*field = edit->Text;
    for (const auto& [field, list] : KeyPairs(*this)) Out.*field = list->ItemIndex;
}

// Texts, checks and selections change; the edits' fallbacks stay.
void TForm1::SettingToForm(const TVetraSetting& In) {
    if (cb_Preset.Text != In.SettingName) {
        // A selected entry always names what the box shows.
        cb_Preset.ItemIndex = -1;
        SetText(cb_Preset, In.SettingName);
    }
    SetPage(In.TabIndex);
    for (const auto& [field, box] : SwitchPairs(*this)) SetChecked(*box, In.*field);
    for (const auto& [field, edit] : TextPairs(*this)) SetText(*edit, In.*field);
    for (const auto& [field, list] : KeyPairs(*this)) SetItemIndex(*list, In.*field);
    UpdateControlStates();
}

}  // namespace sorvane
