// The top of a run: start-up, the OK pipeline and Cancel.
#include <chrono>
#include <memory>
#include <string>

#include "app/form.h"
#include "document/notes.h"
#include "document/read_error.h"
#include "engine/engine.h"

namespace sorvane {

namespace {

constexpr const char* kPhraseMinTooSmall = "両裾は1%以上にしてください。";

constexpr double kPercent = 100.0;  // dialog percentages become ratios

std::unique_ptr<TUtauNotes> UnloadedDocument(TUiServices& Ui, const TTextDecoder& Decoder, const std::string& Path) {
    auto notes = std::make_unique<TUtauNotes>(Ui, Decoder);
    notes->FilePath = Path;
    return notes;
}

}  // namespace

void TForm1::FormCreate() {
    Notes = UnloadedDocument(Ui_, Decoder_, PluginPath_);
    Engine = std::make_unique<TUtauVetra>();
    try {
        Notes->Load();
    } catch (const ReadError& e) {
        // Notes read before the fault must not be written back as if they
        // were the whole selection: the run goes on with an empty document.
        Ui_.Warn(e.what());
        LoadFailed_ = true;
        Notes = UnloadedDocument(Ui_, Decoder_, PluginPath_);
    }

    // Section "0" always holds the current factory settings: erased, read
    // back as defaults and stored under the reserved name, in one session
    // so a file store is rewritten once.
    {
        TStoreSession session(Store_);
        Store_.EraseSection(kDefaultSection);
        ReadSettings(Store_, Setting, kDefaultSection);
        Setting.SettingName = kDefaultPresetName;
        WriteSettings(Store_, Setting, kDefaultSection);
    }

    ListPresets();
    LoadSettings(Store_, Setting, kNowSection);
    SettingToForm(Setting);
    // The last entry of that name wins, as the list is walked in order.
    for (std::size_t i = 0; i < cb_Preset.Items.size(); ++i)
        if (cb_Preset.Items[i] == Setting.SettingName) SetItemIndex(cb_Preset, static_cast<int>(i));
}

void TForm1::FormDestroy() {
    Notes.reset();
    Engine.reset();
}

void TForm1::Button2Click() { CloseRequested_ = true; }

// The phrase pass divides by the 両裾 level; 0 would make its head and foot
// levels infinite, so OK refuses before anything is changed.
bool TForm1::RefusePhraseMinimum() {
    if (!cb_UseEnvPhrase.Checked || EditValue(tb_PhraseMin) != 0) return false;
    Ui_.Beep();
    Ui_.Warn(kPhraseMinTooSmall);
    return true;
}

// A run that failed after the passes had begun left its changes in the
// notes; the next run starts again from the file, so nothing is applied twice.
void TForm1::ReloadNotes() {
    Notes = UnloadedDocument(Ui_, Decoder_, PluginPath_);
    Notes->Load();
    NotesTouched_ = false;
}

void TForm1::Button1Click() {
    if (RefusePhraseMinimum()) return;
    if (NotesTouched_) ReloadNotes();

    TRunReport report;
    const auto start = std::chrono::steady_clock::now();
    // An empty document is never written: the host's file stays as it is.
    if (Notes->Count > 0) {
        NotesTouched_ = true;
        report.NotesTuned = Notes->Count;
        RunPasses(report);
        Notes->Save();
        report.Written = true;
    }
    report.ElapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    LastRun_ = report;
    // The file is written: the run is over even if remembering the settings fails.
    CloseRequested_ = true;
    FormToSetting(Setting);
    StoreSettings(Store_, Setting, kNowSection);
}

// Each group's parameters are written right before its pass, so a pass sees
// its own group and everything written before it. The long-note pass runs
// right after the attack pass, although its box stands fifth on the page.
void TForm1::RunPasses(TRunReport& Report) {
    TUtauVetra& e = *Engine;
    auto run = [&](const char* Name, void (TUtauVetra::*Pass)()) {
        (e.*Pass)();
        Report.Passes.push_back(Name);
    };

    e.Notes = Notes.get();
    e.PhraseSpace = EditValue(tb_PhraseSpace);
    run("AnalyzePhrases", &TUtauVetra::AnalyzePhrases);

    if (cb_UsePitch.Checked) {
        WritePitchParameters();
        run("BuildPitchCurves", &TUtauVetra::BuildPitchCurves);
    }
    // The volume passes in the order they run, each behind its box.
    struct TVolumePass {
        const TControl* Box;
        const char* Name;
        void (TUtauVetra::*Pass)();
    };
    const TVolumePass volumePasses[] = {
        {&cb_UseEnvAttack, "InitEnvelopes", &TUtauVetra::InitEnvelopes},
        {&cb_UseEnvLong, "SwellLongNotes", &TUtauVetra::SwellLongNotes},
        {&cb_UseEnvBoin, "ApplyVowelVolume", &TUtauVetra::ApplyVowelVolume},
        {&cb_UseEnvPitch, "ApplyPitchVolume", &TUtauVetra::ApplyPitchVolume},
        {&cb_UseEnvPhrase, "ApplyPhraseVolume", &TUtauVetra::ApplyPhraseVolume},
        {&cb_UseEnvDiff, "ApplyNeighbourDiff", &TUtauVetra::ApplyNeighbourDiff},
        {&cb_UseEnvGuusuu, "ApplyEvenRepeats", &TUtauVetra::ApplyEvenRepeats},
    };
    for (const TVolumePass& v : volumePasses) {
        if (!v.Box->Checked) continue;
        WriteVolumeParameters(*v.Box);
        run(v.Name, v.Pass);
    }
}

// The scale transition is always written (its box cannot be cleared); a
// clear sub-feature box writes its neutral values instead. The wobble's
// periods keep the dialog's values either way: they also time the overshoot
// and the return after it.
void TForm1::WritePitchParameters() {
    TUtauVetra& e = *Engine;
    auto value = [&](const TControl& Box, const TControl& Edit, double Neutral) {
        return Box.Checked ? EditValue(Edit) : Neutral;
    };
    auto ratio = [&](const TControl& Box, const TControl& Edit, double Neutral) {
        return Box.Checked ? EditValue(Edit) / kPercent : Neutral;
    };
    e.OnkaiLenUp = EditValue(tb_OnkaiLenUp);
    e.OnkaiLenDown = EditValue(tb_OnkaiLenDown);
    e.OnkaiStartUp = EditValue(tb_OnkaiStartUp);
    e.OnkaiStartDown = EditValue(tb_OnkaiStartDown);

    e.OverPowUp = value(cb_UsePitOver, tb_OverPowUp, 0);
    e.OverPowDown = value(cb_UsePitOver, tb_OverPowDown, 0);

    e.PrepLen = value(cb_UsePitPrep, tb_PrepLen, 0);
    e.PrepPowUp = value(cb_UsePitPrep, tb_PrepPow, 0);
    e.PrepPowDown = value(cb_UsePitPrep, tb_PrepPowDown, 0);

    e.PhrasePow = value(cb_UsePitPhrase, tb_PhrasePow, 0);
    e.PhraseLen = value(cb_UsePitPhrase, tb_PhraseLen, 0);

    e.NoteLen = value(cb_UsePitNote, tb_NoteLen, 0);
    e.NotePow = value(cb_UsePitNote, tb_NotePow, 0);

    e.PitchCenter = ratio(cb_UsePitNomal, tb_PitchCenter, 0);
    e.YuriPow = value(cb_UsePitNomal, tb_YuriPow, 0);
    e.YuriCycle = EditValue(tb_YuriCycle);
    e.GensuiPow = ratio(cb_UsePitNomal, tb_GensuiPow, 0);
    e.GensuiCycle = ratio(cb_UsePitNomal, tb_GensuiCycle, 1.0);
    e.NomalPow = value(cb_UsePitNomal, tb_NomalPow, 0);
    e.NomalCycle = EditValue(tb_NomalCycle);
}

void TForm1::WriteVolumeParameters(const TControl& Box) {
    TUtauVetra& e = *Engine;
    auto ratio = [&](const TControl& Edit) { return EditValue(Edit) / kPercent; };
    if (&Box == &cb_UseEnvAttack) {
        e.EnvAttackVol = ratio(tb_AttPower);
        e.EnvAttackBand = EditValue(tb_AttBand);
        e.EnvAttackStart = EditValue(tb_AttStart);  // ms: the attack position the dialog offers
    } else if (&Box == &cb_UseEnvLong) {
        e.LongNoteLength = EditValue(tb_LongLong);
        e.EnvLongPreVol = ratio(tb_LongPre);
        e.EnvLongVol = ratio(tb_LongMax);
    } else if (&Box == &cb_UseEnvBoin) {
        const TControl* boxes[] = {&tb_Boin_A, &tb_Boin_I, &tb_Boin_U, &tb_Boin_E, &tb_Boin_O, &tb_Boin_N};
        for (int v = 0; v < 6; ++v) e.EnvBoinVol[static_cast<std::size_t>(v + 1)] = ratio(*boxes[v]);
    } else if (&Box == &cb_UseEnvPitch) {
        const TControl* keys[] = {&db_PitchKey_1, &db_PitchKey_2, &db_PitchKey_3};
        const TControl* volumes[] = {&tb_Pitch_1, &tb_Pitch_2, &tb_Pitch_3};
        // A list with nothing selected (a stored index out of range) gives its default key.
        const TVetraSetting defaults;
        const int defaultKeys[] = {defaults.EnvNoteVol_NoteNum1, defaults.EnvNoteVol_NoteNum2,
                                   defaults.EnvNoteVol_NoteNum3};
        for (int k = 0; k < 3; ++k) {
            TNoteVolPoint& point = e.EnvNoteVol[static_cast<std::size_t>(k + 1)];
            point.Ratio = ratio(*volumes[k]);
            const std::string& name =
                keys[k]->ItemIndex >= 0 ? keys[k]->Text : KeyNames()[static_cast<std::size_t>(defaultKeys[k])];
            point.Key = TUtauVetra::NoteNameToNum(name) * 100;
        }
    } else if (&Box == &cb_UseEnvPhrase) {
        e.EnvPhraseMinVol = ratio(tb_PhraseMin);
        e.EnvPhraseMaxVol = ratio(tb_PhraseMax);
        e.EnvPhraseHeadVol = ratio(tb_PhraseHead) / e.EnvPhraseMinVol;
        e.EnvPhraseFootVol = ratio(tb_PhraseFoot) / e.EnvPhraseMinVol;
    } else if (&Box == &cb_UseEnvDiff) {
        e.EnvNumDiffVol = ratio(tb_Diff);
    } else if (&Box == &cb_UseEnvGuusuu) {
        e.EnvGuusuuVol = ratio(tb_Guusuu);
    }
}

}  // namespace sorvane
