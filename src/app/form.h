#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/control.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "document/text_decoder.h"
#include "document/ui_services.h"
#include "preview/plot_scene.h"
#include "preview/preview.h"

namespace sorvane {

class TUtauNotes;
class TUtauVetra;

// Page index of the preview; the settings pages are 0 and 1.
inline constexpr int kPreviewPage = 2;

// The window the view draws: a fixed-size dialog, not resizable, centred on
// the screen, with this caption, client area and font.
inline constexpr const char* kFormCaption = "Sorvane ver1.11";
inline constexpr int kClientWidth = 406;   // pixels at 96 dpi
inline constexpr int kClientHeight = 553;  // pixels at 96 dpi: the pages, then the status line
inline constexpr const char* kFontName = "ＭＳ Ｐゴシック";
inline constexpr int kFontHeight = 12;     // pixels at 96 dpi, Shift_JIS character set

// The 84 entries of a key list, from "B7" down to "C1": entry i is octave
// 7 - i / 12, semitone 11 - i % 12 counted from C.
const std::vector<std::string>& KeyNames();

// OK's refusal of a phrase pass whose 両裾 level is 0.
inline constexpr const char* kPhraseMinTooSmall = "両裾は1%以上にしてください。";

// What the last OK run did, for the headless command's summary line.
struct TRunReport {
    TRunReport();
    int NotesTuned;                   // selected notes the passes went over
    std::vector<std::string> Passes;  // engine passes run, in order
    double ElapsedMs;                 // passes and writing the file
    bool Written;                     // the plug-in file was replaced
};

// The settings dialog as a toolkit-neutral model: every control as data
// (Controls(), in tab order), every handler, and the run driver around them.
// A view creates one native control per entry, forwards the events below and
// redraws the controls whose Revision is newer than the one it last drew;
// it decides nothing itself. Texts are UTF-8.
//
// Life of a run: construct, FormCreate (loads the plug-in file and the
// stored settings), events until CloseRequested(), destroy. Cancel and the
// window frame's close button end the run with the file and the store
// untouched; OK (Button1Click) tunes, writes the file, stores "Now" and asks
// to close, or keeps the dialog open after a refusal or a failed write.
class TForm1 {
public:
    // Ui shows the messages and beeps, Decoder reads code page 932, Store is
    // the preset store, PluginPath the plug-in file (UTF-8; may be empty).
    TForm1(TUiServices& Ui, const TTextDecoder& Decoder, TSettingsStore& Store, std::string PluginPath);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // ---- The controls, for the view ----
    const std::deque<TControl>& Controls() const { return Controls_; }
    // Index into Controls(), -1 when no control has that name.
    int IndexOf(const std::string& Name) const;
    // Throws std::out_of_range for an unknown name.
    TControl& Control(const std::string& Name);
    // Whether the view shows the control now (its page is the one shown).
    bool IsVisible(const TControl& Control) const;
    // Rises with every change of state of any control.
    unsigned long Revision() const { return Revision_; }
    // True once OK has finished or Cancel or the close button was pressed;
    // the view then closes the window.
    bool CloseRequested() const { return CloseRequested_; }

    // ---- Events the view forwards (Index into Controls()) ----
    // Each runs the matching handler; an error it raises is shown through the
    // UI services and does not leave the call. The view reports the focus
    // leaving an edit box before the click of the button that took it.
    void EditExited(int Index);                            // runs the box's range handler
    void TextChanged(int Index, const std::string& Text);  // edit or preset box typed into
    void CheckChanged(int Index, bool Checked);            // runs the box's click handler
    void ItemSelected(int Index, int Item);                // key list or preset list pick
    void PageChanged(int Page);                            // tab picked
    void ButtonClicked(int Index);                         // 読 保 削 OK キャンセル
    void CloseClicked();                                   // window frame: as Cancel

    // ---- Run driver ----
    // Loads the document, rewrites section "0", lists the presets and shows
    // "Now". Errors of the store leave it; an error of the plug-in file is
    // shown and leaves an empty document.
    void FormCreate();
    // OK. Throws what writing the file or the store raises (the dialog then
    // stays open); a refusal is shown and returns with the dialog open.
    void Button1Click();
    void Button2Click();  // Cancel
    void FormDestroy();   // frees the document, then the engine
    const TRunReport& LastRun() const { return LastRun_; }
    // True when the plug-in file could not be read at start; OK then writes nothing.
    bool LoadFailed() const { return LoadFailed_; }
    // A run without a window, set before FormCreate: the store is only read
    // (neither section "0" nor "Now" is rewritten), so a run that fails
    // leaves song and store as they were; and a damaged section header is
    // refused instead of warned about.
    void SetHeadless() { Headless_ = true; }
    // True when no voicebank entry was read (VoiceDir missing, naming no
    // folder, or one without oto.ini): the run then tunes without the
    // voicebank's timings, which the user should be told of.
    bool NoVoicebankRead() const;

    // ---- Preview and status ----
    // What OK would write with the dialog's values now: OK's passes on a copy
    // of the notes as loaded, read back as the host reads the written file.
    // Throws what a pass throws; a refusal of OK leaves the tuned side as loaded
    // and says why in PreviewProblem().
    TPreview Preview();
    const std::string& PreviewProblem() const { return PreviewProblem_; }

    // The preview page: the view asks RefreshPreview a moment after the
    // user's last change (a timer, so typing stays fluid) and draws
    // PreviewScene into PaintBox1 whenever its revision is newer than the one
    // it drew. The page opens fitted to the whole selection; the wheel
    // scrolls, Ctrl+wheel zooms, "全体" fits again.
    void RefreshPreview();
    const TPreview& ShownPreview() const { return Shown_; }
    const TPlotView& PreviewView() const { return PreviewView_; }
    // Width x Height pixels, Scale the view's pixels per 96-dpi pixel.
    TPlotScene PreviewScene(double Width, double Height, double Scale) const;
    // Notches of the wheel over the picture at time AnchorMs; Zoom with Ctrl.
    void PreviewWheel(double Notches, bool Zoom, double AnchorMs);
    void btn_PreviewAllClick();
    // The mouse over the picture at TimeMs (NaN: it left); PreviewHover
    // names the note under it ("[#0012]「さ」 A4") or is empty.
    void SetPreviewHover(double TimeMs);
    const std::string& PreviewHover() const { return PreviewHover_; }

    // The client area the user gave the window, 96-dpi pixels, never
    // smaller than the design size. Kept beside the settings (section
    // "Window", not one of the 61 values): read at start, stored by OK.
    int WindowWidth() const { return WindowWidth_; }
    int WindowHeight() const { return WindowHeight_; }
    void SetWindowSize(int Width, int Height);
    // The line under the pages, the same on every page and in every view: how
    // many notes OK tunes, or that the song could not be read and OK only
    // stores the settings, and why.
    std::string StatusText() const;

    // ---- Preset commands ----
    void ListPresets();
    void ReadPreset();
    void SavePreset();
    void DeletePreset();
    // Searches sections "0", "1", ... while present for the name; false when
    // no section holds it.
    bool FindPreset(const std::string& Name, TVetraSetting& Found);
    void btn_PreReadClick() { ReadPreset(); }
    void btn_PreWritecClick() { SavePreset(); }
    void btn_PreDeleteClick() { DeletePreset(); }

    // ---- Dialog rules ----
    void FormToSetting(TVetraSetting& Out);
    void SettingToForm(const TVetraSetting& In);
    void UpdateControlStates();

    // Range handlers: the text as an integer (or the box's fallback), raised
    // or lowered into the range, shown again and kept as the new fallback.
    void Int0_200(TControl& Edit);
    void Intm100_100(TControl& Edit);
    void Int5_10000(TControl& Edit);  // 5 ... 100000
    void Int0_1000(TControl& Edit);
    void Intm1000_1000(TControl& Edit);
    void Int0_100(TControl& Edit);
    void Int5_100(TControl& Edit);

    void cb_UsePitchClick();
    void cb_UsePitOnkaiClick();
    void cb_UsePitOverClick();
    void cb_UsePitPrepClick();
    void cb_UsePitPhraseClick();
    void cb_UsePitNoteClick();
    void cb_UsePitNomalClick();
    void cb_UseEnvAttackClick();
    void cb_UseEnvBoinClick();
    void cb_UseEnvPitchClick();
    void cb_UseEnvPhraseClick();
    void cb_UseEnvLongClick();
    void cb_UseEnvDiffClick();
    void cb_UseEnvGuusuuClick();

    // ---- State changes; each bumps the control's revision ----
    void SetText(TControl& C, const std::string& Text);
    // Runs the box's click handler when the state changes.
    void SetChecked(TControl& C, bool Checked);
    void SetEnabled(TControl& C, bool Enabled);
    // Key list or preset box: selects entry Item (-1 for none); a selected
    // entry's text becomes the control's text.
    void SetItemIndex(TControl& C, int Item);
    // Page shown; other values than 0 and 1 show page 0.
    void SetPage(int Page);

    // An edit's text as an integer, or its fallback when it is none.
    int ReadEditInt(const TControl& Edit) const;
    // The same raised or lowered into the box's range: what the engine gets.
    int EditValue(const TControl& Edit) const;

    // The owned objects of a run.
    std::unique_ptr<TUtauNotes> Notes;
    std::unique_ptr<TUtauVetra> Engine;
    TVetraSetting Setting;

private:
    std::deque<TControl> Controls_;

public:
    // The named controls, in the order of the dialog.
    TControl& cb_Preset;
    TControl& btn_PreRead;
    TControl& btn_PreWritec;
    TControl& btn_PreDelete;
    TControl& PageControl1;
    TControl& TabSheet1;
    TControl& TabSheet2;
    TControl& cb_UsePitch;
    TControl& cb_UsePitOnkai;
    TControl& tb_OnkaiLenUp;
    TControl& tb_OnkaiLenDown;
    TControl& tb_OnkaiStartUp;
    TControl& tb_OnkaiStartDown;
    TControl& cb_UsePitOver;
    TControl& tb_OverPowUp;
    TControl& tb_OverPowDown;
    TControl& cb_UsePitPrep;
    TControl& tb_PrepPow;
    TControl& tb_PrepPowDown;
    TControl& tb_PrepLen;
    TControl& cb_UsePitPhrase;
    TControl& tb_PhrasePow;
    TControl& tb_PhraseLen;
    TControl& cb_UsePitNote;
    TControl& tb_NotePow;
    TControl& tb_NoteLen;
    TControl& cb_UsePitNomal;
    TControl& tb_YuriPow;
    TControl& tb_YuriCycle;
    TControl& tb_NomalPow;
    TControl& tb_NomalCycle;
    TControl& tb_GensuiPow;
    TControl& tb_GensuiCycle;
    TControl& tb_PitchCenter;
    TControl& cb_UseEnvAttack;
    TControl& tb_AttPower;
    TControl& tb_AttStart;
    TControl& tb_AttBand;
    TControl& cb_UseEnvBoin;
    TControl& tb_Boin_A;
    TControl& tb_Boin_I;
    TControl& tb_Boin_U;
    TControl& tb_Boin_E;
    TControl& tb_Boin_O;
    TControl& tb_Boin_N;
    TControl& cb_UseEnvPitch;
    TControl& db_PitchKey_1;
    TControl& tb_Pitch_1;
    TControl& db_PitchKey_2;
    TControl& tb_Pitch_2;
    TControl& db_PitchKey_3;
    TControl& tb_Pitch_3;
    TControl& cb_UseEnvPhrase;
    TControl& tb_PhraseHead;
    TControl& tb_PhraseMin;
    TControl& tb_PhraseMax;
    TControl& tb_PhraseFoot;
    TControl& cb_UseEnvLong;
    TControl& tb_LongLong;
    TControl& tb_LongPre;
    TControl& tb_LongMax;
    TControl& cb_UseEnvDiff;
    TControl& tb_Diff;
    TControl& cb_UseEnvGuusuu;
    TControl& tb_Guusuu;
    TControl& tb_PhraseSpace;
    TControl& Button2;
    TControl& Button1;
    // The preview page and the status line under the pages.
    TControl& TabSheet3;
    TControl& btn_PreviewAll;
    TControl& PaintBox1;
    TControl& StatusBar1;

private:
    void Touch(TControl& C);
    void ApplyRange(TControl& Edit, TRangeRule Rule);
    void RunClickHandler(const TControl& Box);
    void EnableGroup(const TControl& Box);
    template <typename Handler>
    void Guarded(Handler&& Run);

    bool PhraseMinimumIsZero() const;
    bool RefusePhraseMinimum();
    bool RefuseUnstorableSettings();
    void ReloadNotes();
    // OK and the preview both tune through this one function.
    void RunPasses(TUtauVetra& Tuner, TUtauNotes& Document, TRunReport& Report);
    void WritePitchParameters(TUtauVetra& Tuner);
    void WriteEngineValues(TUtauVetra& Tuner, const std::string& Box);

    TUiServices& Ui_;
    const TTextDecoder& Decoder_;
    TSettingsStore& Store_;
    std::string PluginPath_;
    unsigned long Revision_;
    bool CloseRequested_;
    bool LoadFailed_;
    bool NotesTouched_;  // a run began changing the loaded notes
    bool Headless_ = false;
    std::string LoadError_;  // why the plug-in file could not be read
    std::unique_ptr<TUtauNotes> Loaded_;  // the notes as loaded, for the preview
    std::string PreviewProblem_;
    TPreview Shown_;          // the preview page's picture
    TPlotView PreviewView_;   // the stretch of time it shows
    bool PreviewFitted_ = false;
    int SettingsPage_ = 0;  // the settings page shown last
    int WindowWidth_ = kClientWidth;
    int WindowHeight_ = kClientHeight;
    bool WindowSized_ = false;  // the user changed the size since the start
    void LoadWindowSize();
    void StoreWindowSize();
    std::string PreviewHover_;
    TRunReport LastRun_;
};

}  // namespace sorvane
