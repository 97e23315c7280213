// The top of a run: start-up, the OK pipeline and Cancel.
#include <chrono>
#include <memory>
#include <string>

#include "app/form.h"
#include "app/setting_table.h"
#include "document/notes.h"
#include "document/read_error.h"
#include "engine/engine.h"

namespace sorvane {

namespace {

// Closes every refusal of the plug-in file: OK then writes nothing.
constexpr const char* kSongUnchanged = "曲は変更されていません。";

std::unique_ptr<TUtauNotes> UnloadedDocument(TUiServices& Ui, const TTextDecoder& Decoder, const std::string& Path,
                                             bool Strict) {
    auto notes = std::make_unique<TUtauNotes>(Ui, Decoder);
    notes->FilePath = Path;
    notes->RefuseDamagedHeaders = Strict;
    return notes;
}

}  // namespace

void TForm1::FormCreate() {
    Notes = UnloadedDocument(Ui_, Decoder_, PluginPath_, Headless_);
    Engine = std::make_unique<TUtauVetra>();
    try {
        Notes->Load();
    } catch (const ReadError& e) {
        // Notes read before the fault must not be written back as if they
        // were the whole selection: the run goes on with an empty document.
        Ui_.Warn(std::string(e.what()) + "\n" + kSongUnchanged);
        LoadFailed_ = true;
        LoadError_ = e.what();
        Notes = UnloadedDocument(Ui_, Decoder_, PluginPath_, Headless_);
    }

    // Section "0" always holds the current factory settings: erased, read
    // back as defaults and stored under the reserved name, in one session
    // so a file store is rewritten once. A run without a window leaves it:
    // it finds the factory settings by their name all the same.
    if (!Headless_) {
        TStoreSession session(Store_);
        Store_.EraseSection(kDefaultSection);
        ReadSettings(Store_, Setting, kDefaultSection);
        Setting.SettingName = kDefaultPresetName;
        WriteSettings(Store_, Setting, kDefaultSection);
    }

    ListPresets();
    LoadSettings(Store_, Setting, kNowSection);
    SettingToForm(Setting);
    StatusBar1.Caption = StatusBar1.Tooltip = StatusText();
    LoadWindowSize();
    // The last entry of that name wins, as the list is walked in order.
    for (std::size_t i = 0; i < cb_Preset.Items.size(); ++i)
        if (cb_Preset.Items[i] == Setting.SettingName) SetItemIndex(cb_Preset, static_cast<int>(i));
}

bool TForm1::NoVoicebankRead() const { return !Notes || !Notes->VoicebankRead(); }

void TForm1::FormDestroy() {
    Notes.reset();
    Engine.reset();
}

void TForm1::Button2Click() { CloseRequested_ = true; }

// The phrase pass divides by the 両裾 level; 0 would make its head and foot
// levels infinite, so OK refuses before anything is changed.
bool TForm1::PhraseMinimumIsZero() const { return cb_UseEnvPhrase.Checked && EditValue(tb_PhraseMin) == 0; }

bool TForm1::RefusePhraseMinimum() {
    if (!PhraseMinimumIsZero()) return false;
    Ui_.Beep();
    Ui_.Warn(kPhraseMinTooSmall);
    return true;
}

// A run that failed after the passes had begun left its changes in the
// notes; the next run starts again from the file, so nothing is applied twice.
void TForm1::ReloadNotes() {
    Notes = UnloadedDocument(Ui_, Decoder_, PluginPath_, Headless_);
    Notes->Load();
    NotesTouched_ = false;
}

// "Now" is stored after the song is written. A text that no store keeps (a
// line break or a NUL, brought in from a store edited by hand) would fail
// only then, with the song changed already, so OK refuses it first.
bool TForm1::RefuseUnstorableSettings() {
    if (Headless_) return false;
    for (const TSettingInfo& row : SettingTable()) {
        if (!row.Text || !HoldsLineBreakOrNul(Control(row.Control).Text)) continue;
        Ui_.Beep();
        const std::string name = *row.Caption ? row.Caption : row.StoreName;
        Ui_.Warn("「" + name + "」に改行などの保存できない文字があります。直してから OK を押してください。");
        return true;
    }
    return false;
}

void TForm1::Button1Click() {
    if (RefusePhraseMinimum() || RefuseUnstorableSettings()) return;
    if (NotesTouched_) ReloadNotes();

    TRunReport report;
    const auto start = std::chrono::steady_clock::now();
    // An empty document is never written: the host's file stays as it is.
    if (Notes->Count > 0) {
        NotesTouched_ = true;
        report.NotesTuned = Notes->Count;
        RunPasses(*Engine, *Notes, report);
        Notes->Save();
        report.Written = true;
    }
    report.ElapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    LastRun_ = report;
    // The file is written: the run is over even if remembering the settings fails.
    CloseRequested_ = true;
    FormToSetting(Setting);
    if (!Headless_) {
        StoreSettings(Store_, Setting, kNowSection);
        StoreWindowSize();
    }
}

// Each group's parameters are written right before its pass, so a pass sees
// its own group and everything written before it. The long-note pass runs
// right after the attack pass, although its box stands fifth on the page.
void TForm1::RunPasses(TUtauVetra& Tuner, TUtauNotes& Document, TRunReport& Report) {
    TUtauVetra& e = Tuner;
    auto run = [&](const char* Name, void (TUtauVetra::*Pass)()) {
        (e.*Pass)();
        Report.Passes.push_back(Name);
    };

    e.Notes = &Document;
    const TUtauVetra::TRun passes = e.BeginRun();
    WriteEngineValues(e, "");  // the phrase space
    run("AnalyzePhrases", &TUtauVetra::AnalyzePhrases);

    if (cb_UsePitch.Checked) {
        WritePitchParameters(e);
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
        WriteEngineValues(e, v.Box->Name);
        run(v.Name, v.Pass);
    }
}

// Writes the engine values of the boxes that Box switches ("" for those no
// box switches). A pitch group writes its values whatever its box shows, a
// clear box giving each its neutral value or, where it is kept, the dialog's.
// The phrase head and foot are relative to the 両裾 ratio written before them.
void TForm1::WriteEngineValues(TUtauVetra& Tuner, const std::string& Box) {
    TUtauVetra& e = Tuner;
    const bool on = Box.empty() || Control(Box).Checked;
    for (const TSettingInfo& row : SettingTable()) {
        if (row.Engine.Scale == TEngineScale::None || Box != row.Switch) continue;
        const TControl& c = Control(row.Control);
        if (row.Kind == TSettingKind::Key) {
            // A list with nothing selected (a stored index out of range) gives its default key.
            const std::string& name =
                c.ItemIndex >= 0 ? c.Text : KeyNames()[static_cast<std::size_t>(row.StoredInteger)];
            SetEngineValue(e, row, TUtauVetra::NoteNameToNum(name) * 100);
        } else if (on || row.Engine.KeptWhenOff) {
            SetEngineValue(e, row, EngineValue(row, EditValue(c), e.EnvPhraseMinVol));
        } else {
            SetEngineValue(e, row, row.Engine.Neutral);
        }
    }
}

// The pitch groups: the switches that the master box governs.
void TForm1::WritePitchParameters(TUtauVetra& Tuner) {
    for (const TSettingInfo& row : SettingTable())
        if (row.Kind == TSettingKind::Switch && cb_UsePitch.Name == row.Switch) WriteEngineValues(Tuner, row.Control);
}

}  // namespace sorvane
