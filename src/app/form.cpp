/*
 * Turns the view's events into changes of the dialog's controls. An event runs inside Guarded,
 * finds its control by index and goes on to a range handler, a Set function or a button command.
 * The Set functions store the new state and then stamp the control through Touch with the next
 * form-wide revision, which tells the view what to redraw. A check box that changes also runs its
 * click handler, which can call the Set functions again. The named members are references into
 * Controls_, so both ways reach the same object.
 */
#include "app/form.h"

#include <stdexcept>
#include <utility>

#include "app/form_layout.h"
#include "document/stringtools.h"
#include "document/notes.h"
#include "engine/engine.h"

namespace sorvane {

namespace {

constexpr int kOctaves = 7;
constexpr const char* kSemitones[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

std::vector<std::string> MakeKeyNames() {
    std::vector<std::string> names;
    // Both parts count down, so the highest key comes first. For i = 14, 11 - 2 picks "A" and 7 -
    // 1 gives octave 6, hence "A6"; the last, i = 83, is "C1". Stored key indexes refer to this
    // order.
    for (int i = 0; i < kOctaves * 12; ++i)
        names.push_back(std::string(kSemitones[11 - i % 12]) + std::to_string(kOctaves - i / 12));
    return names;
}

}  // namespace

const std::vector<std::string>& KeyNames() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> names = MakeKeyNames();
    return names;
}

TRunReport::TRunReport() : NotesTuned(0), Passes(), ElapsedMs(0), Written(false) {}

// Controls_ is declared before the references and is therefore filled before Control() searches
// it, whatever order this list has. A name the layout lacks throws and the form is not
// constructed. The references stay valid only while no element of Controls_ is erased or inserted
// in the middle, and the deque is not replaced.
TForm1::TForm1(TUiServices& Ui, const TTextDecoder& Decoder, TSettingsStore& Store, std::string PluginPath)
    : Notes(),
      Engine(),
      Setting(),
      Controls_(BuildFormControls()),
      cb_Preset(Control("cb_Preset")),
      btn_PreRead(Control("btn_PreRead")),
      btn_PreWritec(Control("btn_PreWritec")),
      btn_PreDelete(Control("btn_PreDelete")),
      PageControl1(Control("PageControl1")),
      TabSheet1(Control("TabSheet1")),
      TabSheet2(Control("TabSheet2")),
      cb_UsePitch(Control("cb_UsePitch")),
      cb_UsePitOnkai(Control("cb_UsePitOnkai")),
      tb_OnkaiLenUp(Control("tb_OnkaiLenUp")),
      tb_OnkaiLenDown(Control("tb_OnkaiLenDown")),
      tb_OnkaiStartUp(Control("tb_OnkaiStartUp")),
      tb_OnkaiStartDown(Control("tb_OnkaiStartDown")),
      cb_UsePitOver(Control("cb_UsePitOver")),
      tb_OverPowUp(Control("tb_OverPowUp")),
      tb_OverPowDown(Control("tb_OverPowDown")),
      cb_UsePitPrep(Control("cb_UsePitPrep")),
      tb_PrepPow(Control("tb_PrepPow")),
      tb_PrepPowDown(Control("tb_PrepPowDown")),
      tb_PrepLen(Control("tb_PrepLen")),
      cb_UsePitPhrase(Control("cb_UsePitPhrase")),
      tb_PhrasePow(Control("tb_PhrasePow")),
      tb_PhraseLen(Control("tb_PhraseLen")),
      cb_UsePitNote(Control("cb_UsePitNote")),
      tb_NotePow(Control("tb_NotePow")),
      tb_NoteLen(Control("tb_NoteLen")),
      cb_UsePitNomal(Control("cb_UsePitNomal")),
      tb_YuriPow(Control("tb_YuriPow")),
      tb_YuriCycle(Control("tb_YuriCycle")),
      tb_NomalPow(Control("tb_NomalPow")),
      tb_NomalCycle(Control("tb_NomalCycle")),
      tb_GensuiPow(Control("tb_GensuiPow")),
      tb_GensuiCycle(Control("tb_GensuiCycle")),
      tb_PitchCenter(Control("tb_PitchCenter")),
      cb_UseEnvAttack(Control("cb_UseEnvAttack")),
      tb_AttPower(Control("tb_AttPower")),
      tb_AttStart(Control("tb_AttStart")),
      tb_AttBand(Control("tb_AttBand")),
      cb_UseEnvBoin(Control("cb_UseEnvBoin")),
      tb_Boin_A(Control("tb_Boin_A")),
      tb_Boin_I(Control("tb_Boin_I")),
      tb_Boin_U(Control("tb_Boin_U")),
      tb_Boin_E(Control("tb_Boin_E")),
      tb_Boin_O(Control("tb_Boin_O")),
      tb_Boin_N(Control("tb_Boin_N")),
      cb_UseEnvPitch(Control("cb_UseEnvPitch")),
      db_PitchKey_1(Control("db_PitchKey_1")),
      tb_Pitch_1(Control("tb_Pitch_1")),
      db_PitchKey_2(Control("db_PitchKey_2")),
      tb_Pitch_2(Control("tb_Pitch_2")),
      db_PitchKey_3(Control("db_PitchKey_3")),
      tb_Pitch_3(Control("tb_Pitch_3")),
      cb_UseEnvPhrase(Control("cb_UseEnvPhrase")),
      tb_PhraseHead(Control("tb_PhraseHead")),
      tb_PhraseMin(Control("tb_PhraseMin")),
      tb_PhraseMax(Control("tb_PhraseMax")),
      tb_PhraseFoot(Control("tb_PhraseFoot")),
      cb_UseEnvLong(Control("cb_UseEnvLong")),
      tb_LongLong(Control("tb_LongLong")),
      tb_LongPre(Control("tb_LongPre")),
      tb_LongMax(Control("tb_LongMax")),
      cb_UseEnvDiff(Control("cb_UseEnvDiff")),
      tb_Diff(Control("tb_Diff")),
      cb_UseEnvGuusuu(Control("cb_UseEnvGuusuu")),
      tb_Guusuu(Control("tb_Guusuu")),
      tb_PhraseSpace(Control("tb_PhraseSpace")),
      Button2(Control("Button2")),
      Button1(Control("Button1")),
      TabSheet3(Control("TabSheet3")),
      btn_PreviewAll(Control("btn_PreviewAll")),
      PaintBox1(Control("PaintBox1")),
      StatusBar1(Control("StatusBar1")),
      Ui_(Ui),
      Decoder_(Decoder),
      Store_(Store),
      PluginPath_(std::move(PluginPath)),
      Revision_(0),
      CloseRequested_(false),
      LoadFailed_(false),
      NotesTouched_(false),
      LastRun_() {}

// Defined here because the unique_ptr members need the complete notes and engine types to delete
// them; form.h only declares those classes.
TForm1::~TForm1() { FormDestroy(); }

int TForm1::IndexOf(const std::string& Name) const {
    // A linear search in which the first match wins, so a second control of the same name could
    // not be reached by name.
    for (std::size_t i = 0; i < Controls_.size(); ++i)
        if (Controls_[i].Name == Name) return static_cast<int>(i);
    return -1;
}

TControl& TForm1::Control(const std::string& Name) {
    const int index = IndexOf(Name);
    if (index < 0) throw std::out_of_range("no control named " + Name);
    return Controls_[static_cast<std::size_t>(index)];
}

// Compares with the page control's selection, so SetPage changes what is visible without touching
// the controls on the pages.
bool TForm1::IsVisible(const TControl& C) const { return C.Page == kAllPages || C.Page == PageControl1.ItemIndex; }

// ---- Events ----

// The view's events end here: an error is shown once and goes no further.
template <typename Handler>
void TForm1::Guarded(Handler&& Run) {
    // State changed before the exception stays changed, as nothing is rolled back. Only exceptions
    // derived from std::exception are caught; another type would leave the event.
    try {
        Run();
    } catch (const std::exception& e) {
        Ui_.Warn(e.what());
    }
}

void TForm1::EditExited(int Index) {
    Guarded([&] {
        // A negative index becomes a huge unsigned one, so at() throws for it as for one past the
        // end, and Guarded shows the error.
        TControl& edit = Controls_.at(static_cast<std::size_t>(Index));
        switch (edit.Range) {
            case TRangeRule::Int0_200: Int0_200(edit); break;
            case TRangeRule::Intm100_100: Intm100_100(edit); break;
            case TRangeRule::Int5_10000: Int5_10000(edit); break;
            case TRangeRule::Int0_1000: Int0_1000(edit); break;
            case TRangeRule::Intm1000_1000: Intm1000_1000(edit); break;
            case TRangeRule::Int0_100: Int0_100(edit); break;
            case TRangeRule::Int5_100: Int5_100(edit); break;
            case TRangeRule::None: break;
        }
    });
}

// The typed text is stored as it is, since a half-typed number may still be out of range; the
// range rule waits for EditExited. Until then EditValue gives the clamped number.
void TForm1::TextChanged(int Index, const std::string& Text) {
    Guarded([&] {
        TControl& c = Controls_.at(static_cast<std::size_t>(Index));
        if (c.Kind != TControlKind::Edit && c.Kind != TControlKind::PresetCombo) return;
        // The view already shows what was typed: only a change it does not
        // show yet (the preset list losing its selection) counts.
        c.Text = Text;
        if (c.Kind == TControlKind::PresetCombo && c.ItemIndex != -1) {
            c.ItemIndex = -1;
            Touch(c);
        }
    });
}

void TForm1::CheckChanged(int Index, bool Checked) {
    Guarded([&] {
        TControl& box = Controls_.at(static_cast<std::size_t>(Index));
        // The box may not keep the value passed: unchecking cb_UsePitOnkai ends with it checked
        // again, and its newer revision makes the view redraw the tick.
        if (box.Kind == TControlKind::CheckBox) SetChecked(box, Checked);
    });
}

void TForm1::ItemSelected(int Index, int Item) {
    Guarded([&] {
        TControl& list = Controls_.at(static_cast<std::size_t>(Index));
        if (list.Kind == TControlKind::KeyList || list.Kind == TControlKind::PresetCombo) SetItemIndex(list, Item);
    });
}

void TForm1::PageChanged(int Page) {
    Guarded([&] { SetPage(Page); });
}

void TForm1::ButtonClicked(int Index) {
    Guarded([&] {
        const TControl& button = Controls_.at(static_cast<std::size_t>(Index));
        // Compares addresses, which works because the named buttons refer to the very elements
        // that Controls_ holds. An index of some other control matches none and does nothing.
        if (&button == &btn_PreRead) btn_PreReadClick();
        else if (&button == &btn_PreWritec) btn_PreWritecClick();
        else if (&button == &btn_PreDelete) btn_PreDeleteClick();
        else if (&button == &Button1) Button1Click();
        else if (&button == &Button2) Button2Click();
        else if (&button == &btn_PreviewAll) btn_PreviewAllClick();
    });
}

void TForm1::CloseClicked() {
    Guarded([&] { Button2Click(); });
}

// ---- State changes ----

void TForm1::Touch(TControl& C) { C.Revision = ++Revision_; }

void TForm1::SetText(TControl& C, const std::string& Text) {
    if (C.Text == Text) return;
    C.Text = Text;
    Touch(C);
}

void TForm1::SetChecked(TControl& C, bool Checked) {
    // This test also ends a recursion. Unchecking cb_UsePitOnkai runs its handler, which calls
    // SetChecked with true; that runs the handler a second time, whose own call finds the box
    // already checked and returns here.
    if (C.Checked == Checked) return;
    // Stored before the handler runs, because EnableGroup reads Checked to decide the state of the
    // group.
    C.Checked = Checked;
    Touch(C);
    RunClickHandler(C);
}

// Runs no click handler, even for a check box. Whoever enables or disables a box must run its
// handler afterwards, as cb_UsePitchClick does, or its group keeps the old state.
void TForm1::SetEnabled(TControl& C, bool Enabled) {
    if (C.Enabled == Enabled) return;
    C.Enabled = Enabled;
    Touch(C);
}

void TForm1::SetItemIndex(TControl& C, int Item) {
    // In a list of three entries, 0 to 2 are accepted and 3 or -1 selects nothing.
    const bool inList = Item >= 0 && static_cast<std::size_t>(Item) < C.Items.size();
    C.ItemIndex = inList ? Item : -1;
    if (inList) C.Text = C.Items[static_cast<std::size_t>(Item)];
    else if (C.Kind == TControlKind::KeyList) C.Text.clear();
    Touch(C);
}

void TForm1::SetPage(int Page) {
    // Page 2, the preview, is accepted besides 0 and 1; 5 or -1 gives page 0.
    PageControl1.ItemIndex = Page == 1 || Page == kPreviewPage ? Page : 0;
    // Remembers the last page of settings, which FormToSetting stores while the preview is shown.
    if (PageControl1.ItemIndex != kPreviewPage) SettingsPage_ = PageControl1.ItemIndex;
    Touch(PageControl1);
}

int TForm1::ReadEditInt(const TControl& Edit) const { return TextToIntDef(Edit.Text, Edit.Fallback); }

// Leaves the box's text and fallback alone, unlike ApplyRange. In an Int0_200 box "250" gives 200;
// in an Int5_100 box, text that is no number with a fallback of 0 gives 5, since the fallback is
// clamped too.
int TForm1::EditValue(const TControl& Edit) const { return ClampToRange(Edit.Range, ReadEditInt(Edit)); }

}  // namespace sorvane
