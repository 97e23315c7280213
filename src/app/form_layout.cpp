#include "app/form_layout.h"

#include <stdexcept>

#include "app/form.h"
#include "app/setting_table.h"

namespace sorvane {

namespace {

// Vertical metrics, pixels at 96 dpi.
constexpr int kCheckHeight = 16;
constexpr int kEditHeight = 19;
constexpr int kListHeight = 20;
constexpr int kLabelHeight = 13;
constexpr int kLabelDrop = 3;      // a label beside an edit sits this much lower
constexpr int kLabelGap = 4;       // between a label and the box it names, or a box and its unit
constexpr int kHeadStep = 18;      // from a group's check box to its first row
constexpr int kHeaderStep = 14;    // from a row of column headers to its edits
constexpr int kRowStep = 23;       // from one row of edits to the next
constexpr int kRuleGap = 5;        // from a rule to the next group's check box
constexpr int kRuleLeft = 14;
constexpr int kRuleRight = 392;
constexpr int kCheckPad = 22;      // the box and its gap before the caption
// An edit whose range reaches 100000 shows all six digits also in the wider
// fonts of other systems (a Linux desktop's sans-serif).
constexpr int kSixDigitWidth = 56;

int FitWidth(int Width, TRangeRule Range) {
    return Range == TRangeRule::Int5_10000 && Width < kSixDigitWidth ? kSixDigitWidth : Width;
}

constexpr int kBelowPages = 472;  // the page control ends here
constexpr int kPitchPage = 0;
constexpr int kEnvelopePage = 1;

// Appends controls in tab order and names the anonymous ones the way the
// dialog toolkit would (Label1, Bevel1, ...).
class TLayout {
public:
    explicit TLayout(std::deque<TControl>& Out) : Out_(Out), Labels_(0), Rules_(0), Page_(kAllPages), Group_() {}

    void OnPage(int Page) {
        Page_ = Page;
        Group_.clear();
    }

    TControl& Add(const std::string& Name, TControlKind Kind, const std::string& Caption, TBounds Bounds) {
        Out_.emplace_back(Name, Kind, Caption, Page_, Bounds);
        return Out_.back();
    }

    // A label whose width follows its caption. Top is the label's own top.
    // It belongs to the group of the check box above it and turns grey with
    // the group's boxes.
    void Label(const std::string& Caption, int Left, int Top) {
        TControl& label = Add("Label" + std::to_string(++Labels_), TControlKind::Label, Caption,
                              {Left, Top, CaptionWidth(Caption), kLabelHeight});
        label.Group = Group_;
    }
    // A label on the line of an edit whose top is EditTop.
    void Beside(const std::string& Caption, int Left, int EditTop) { Label(Caption, Left, EditTop + kLabelDrop); }

    TControl& Find(const std::string& Name) {
        for (TControl& c : Out_)
            if (c.Name == Name) return c;
        throw std::out_of_range("no control named " + Name);
    }

    void Rule(int Top) {
        Add("Bevel" + std::to_string(++Rules_), TControlKind::Rule, "", {kRuleLeft, Top, kRuleRight - kRuleLeft, 2});
    }

    // A check box with the caption of its setting; the labels after it are
    // its group's.
    TControl& Check(const std::string& Name, int Left, int Top) {
        const std::string caption = Setting(Name).Caption;
        Group_ = Name;
        return Add(Name, TControlKind::CheckBox, caption, {Left, Top, CaptionWidth(caption) + kCheckPad, kCheckHeight});
    }

    // An edit box with its setting's range, fallback and check box.
    TControl& Edit(const std::string& Name, int Left, int Top, int Width) {
        const TSettingInfo& row = Setting(Name);
        TControl& edit = Add(Name, TControlKind::Edit, "", {Left, Top, FitWidth(Width, row.Range), kEditHeight});
        edit.Group = row.Switch;
        edit.Range = row.Range;
        edit.InitialFallback = row.Fallback;
        edit.Fallback = row.Fallback;
        edit.Text = std::to_string(row.Fallback);
        return edit;
    }

    // An edit followed by its unit label.
    void EditWithUnit(const std::string& Name, int Left, int Top, int Width) {
        Edit(Name, Left, Top, Width);
        Beside(Setting(Name).Unit, Left + FitWidth(Width, Setting(Name).Range) + kLabelGap, Top);
    }

    void KeyList(const std::string& Name, int Left, int Top, int Width) {
        TControl& list = Add(Name, TControlKind::KeyList, "", {Left, Top, Width, kListHeight});
        list.Group = Setting(Name).Switch;
        list.Items = KeyNames();
        list.DropDownHeight = 240;
    }

    static const TSettingInfo& Setting(const std::string& Control) {
        const TSettingInfo* row = FindSettingOfControl(Control);
        if (!row) throw std::logic_error("no setting shown by " + Control);
        return *row;
    }

    void Button(const std::string& Name, const std::string& Caption, TBounds Bounds) {
        Add(Name, TControlKind::Button, Caption, Bounds);
    }

private:
    std::deque<TControl>& Out_;
    int Labels_;
    int Rules_;
    int Page_;
    std::string Group_;  // the check box the labels added now belong to
};

// Labelled edits in one row: "caption [edit] unit" repeated, the texts
// those of the boxes' settings.
struct TCell {
    const char* Name;
    int Left;  // of the caption
};

void Row(TLayout& L, int Top, std::initializer_list<TCell> Cells, int EditWidth = 48) {
    for (const TCell& c : Cells) {
        int x = c.Left;
        const std::string caption = TLayout::Setting(c.Name).Caption;
        if (!caption.empty()) {
            L.Beside(caption, x, Top);
            x += CaptionWidth(caption) + kLabelGap;
        }
        L.EditWithUnit(c.Name, x, Top, EditWidth);
    }
}

// A row of a grid: the row's label (the caption of its first box) at
// LabelLeft, then each box with its unit at its column.
void GridRow(TLayout& L, int Top, int LabelLeft, std::initializer_list<TCell> Cells, int EditWidth) {
    L.Beside(TLayout::Setting(Cells.begin()->Name).Caption, LabelLeft, Top);
    for (const TCell& c : Cells) L.EditWithUnit(c.Name, c.Left, Top, EditWidth);
}

// A group of one row: its check box at Box, the row under it, a rule after
// it when Closed. Returns the top of what follows.
int OneRowGroup(TLayout& L, int Box, int Top, const char* Name, std::initializer_list<TCell> Cells,
                int EditWidth = 48, bool Closed = true) {
    L.Check(Name, Box, Top);
    Top += kHeadStep;
    Row(L, Top, Cells, EditWidth);
    Top += kRowStep;
    if (!Closed) return Top;
    L.Rule(Top);
    return Top + kRuleGap;
}

void PresetRow(TLayout& L) {
    L.Label(TLayout::Setting("cb_Preset").Caption, 8, 12);
    TControl& combo = L.Add("cb_Preset", TControlKind::PresetCombo, "", {48, 8, 240, kListHeight});
    combo.DropDownHeight = 200;
    L.Button("btn_PreRead", "読", {294, 7, 26, 22});
    L.Button("btn_PreWritec", "保", {324, 7, 26, 22});
    L.Button("btn_PreDelete", "削", {354, 7, 26, 22});
}

// Page "ピッチ": the master box, then six groups indented under it.
void PitchPage(TLayout& L) {
    L.OnPage(kPitchPage);
    constexpr int box = 28;   // group check boxes, indented under the master
    constexpr int text = 44;  // the groups' labels
    int y = 60;
    L.Check("cb_UsePitch", 16, y);
    y += 20;
    L.Rule(y);
    y += kRuleGap;

    L.Check("cb_UsePitOnkai", box, y);
    y += kHeadStep;
    L.Label("上がるとき", 104, y);
    L.Label("下がるとき", 200, y);
    y += kHeaderStep;
    GridRow(L, y, text, {{"tb_OnkaiLenUp", 104}, {"tb_OnkaiLenDown", 200}}, 56);
    y += kRowStep;
    GridRow(L, y, text, {{"tb_OnkaiStartUp", 104}, {"tb_OnkaiStartDown", 200}}, 56);
    y += kRowStep;
    L.Rule(y);
    y += kRuleGap;

    y = OneRowGroup(L, box, y, "cb_UsePitOver", {{"tb_OverPowUp", text}, {"tb_OverPowDown", 204}});
    y = OneRowGroup(L, box, y, "cb_UsePitPrep", {{"tb_PrepPow", text}, {"tb_PrepPowDown", 172}, {"tb_PrepLen", 300}});
    y = OneRowGroup(L, box, y, "cb_UsePitPhrase", {{"tb_PhrasePow", text}, {"tb_PhraseLen", 172}});
    y = OneRowGroup(L, box, y, "cb_UsePitNote", {{"tb_NotePow", text}, {"tb_NoteLen", 172}});

    L.Check("cb_UsePitNomal", box, y);
    y += kHeadStep;
    constexpr int strength = 92;  // the grid's two columns
    constexpr int period = 180;
    L.Label("強さ", strength, y);
    L.Label("周期", period, y);
    y += kHeaderStep;
    GridRow(L, y, text, {{"tb_YuriPow", strength}, {"tb_YuriCycle", period}}, 48);
    Row(L, y, {{"tb_PitchCenter", 306}}, 40);
    y += kRowStep;
    GridRow(L, y, text, {{"tb_NomalPow", strength}, {"tb_NomalCycle", period}}, 48);
    y += kRowStep;
    GridRow(L, y, text, {{"tb_GensuiPow", strength}, {"tb_GensuiCycle", period}}, 48);
    y += kRowStep;
    L.Rule(y);
}

// Page "エンベロープ": seven groups, no master box.
void EnvelopePage(TLayout& L) {
    L.OnPage(kEnvelopePage);
    constexpr int box = 16;
    constexpr int text = 32;
    int y = 60;

    y = OneRowGroup(L, box, y, "cb_UseEnvAttack", {{"tb_AttPower", text}, {"tb_AttStart", 194}, {"tb_AttBand", 300}});

    // The vowels: each box under its kana (its caption), one "%" after the row.
    L.Check("cb_UseEnvBoin", box, y);
    y += kHeadStep;
    constexpr const char* vowels[] = {"tb_Boin_A", "tb_Boin_I", "tb_Boin_U", "tb_Boin_E", "tb_Boin_O", "tb_Boin_N"};
    constexpr int vowelStep = 52;
    for (int i = 0; i < 6; ++i) L.Label(TLayout::Setting(vowels[i]).Caption, text + i * vowelStep + 16, y);
    y += kHeaderStep;
    for (int i = 0; i < 6; ++i) L.Edit(vowels[i], text + i * vowelStep, y, 44);
    L.Beside(TLayout::Setting(vowels[5]).Unit, text + 5 * vowelStep + 47, y);
    y += kRowStep;
    L.Rule(y);
    y += kRuleGap;

    // The keys: a column each, headed by the key list's caption.
    L.Check("cb_UseEnvPitch", box, y);
    y += kHeadStep;
    constexpr int keyStep = 120;
    for (int i = 0; i < 3; ++i)
        L.Label(TLayout::Setting("db_PitchKey_" + std::to_string(i + 1)).Caption, text + i * keyStep, y);
    y += kHeaderStep;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const int x = text + i * keyStep;
        L.KeyList("db_PitchKey_" + n, x, y, 56);
        L.EditWithUnit("tb_Pitch_" + n, x + 60, y, 40);
    }
    y += kRowStep;
    L.Rule(y);
    y += kRuleGap;

    y = OneRowGroup(L, box, y, "cb_UseEnvPhrase",
                    {{"tb_PhraseHead", text}, {"tb_PhraseMin", 122}, {"tb_PhraseMax", 212}, {"tb_PhraseFoot", 302}},
                    40);
    y = OneRowGroup(L, box, y, "cb_UseEnvLong", {{"tb_LongLong", text}, {"tb_LongPre", 182}, {"tb_LongMax", 282}});
    y = OneRowGroup(L, box, y, "cb_UseEnvDiff", {{"tb_Diff", text}});
    L.Find("cb_UseEnvDiff").Tooltip = "隣の音符より高いとき+○%  低いとき-○%";
    OneRowGroup(L, box, y, "cb_UseEnvGuusuu", {{"tb_Guusuu", text}}, 48, false);
}

}  // namespace

int CaptionWidth(const std::string& Text) {
    int width = 0;
    for (unsigned char c : Text) {
        if (c < 0x80) width += 7;          // half-width
        else if (c >= 0xC0) width += 12;   // lead byte of a full-width character
    }
    return width;
}

std::deque<TControl> BuildFormControls() {
    std::deque<TControl> controls;
    TLayout L(controls);
    PresetRow(L);

    TControl& pages = L.Add("PageControl1", TControlKind::PageControl, "", {6, 34, 394, 438});
    pages.ItemIndex = kPitchPage;
    const TBounds area{10, 56, 386, 412};  // under the tabs
    L.OnPage(kPitchPage);
    L.Add("TabSheet1", TControlKind::Page, "ピッチ", area);
    L.OnPage(kEnvelopePage);
    L.Add("TabSheet2", TControlKind::Page, "エンベロープ", area);

    PitchPage(L);
    EnvelopePage(L);
    L.OnPage(kPreviewPage);
    L.Add("TabSheet3", TControlKind::Page, "プレビュー", area);
    L.Button("btn_PreviewAll", "全体", {area.Left + 4, area.Top + 4, 48, 22});
    L.Add("PaintBox1", TControlKind::PaintBox, "", {area.Left + 2, area.Top + 30, area.Width - 4, area.Height - 32});

    L.OnPage(kAllPages);
    const std::string spaceCaption = TLayout::Setting("tb_PhraseSpace").Caption;
    L.Beside(spaceCaption, 12, 478);
    L.EditWithUnit("tb_PhraseSpace", 12 + CaptionWidth(spaceCaption) + 4, 478, 48);
    L.Button("Button2", "キャンセル", {232, 503, 80, 24});
    L.Button("Button1", "OK", {318, 503, 80, 24});
    // What OK will do, whichever page is shown; the form sets its text.
    L.Add("StatusBar1", TControlKind::Status, "", {8, 534, 390, kLabelHeight}).Anchor = TAnchor::BottomWide;

    // A larger window: the page control and the preview grow, the row under
    // the pages moves down, the buttons into the corner.
    for (TControl& c : controls) {
        if (c.Kind == TControlKind::PageControl || c.Kind == TControlKind::Page || c.Kind == TControlKind::PaintBox)
            c.Anchor = TAnchor::Fill;
        else if (c.Name == "Button1" || c.Name == "Button2")
            c.Anchor = TAnchor::BottomRight;
        else if (c.Page == kAllPages && c.Bounds.Top >= kBelowPages)
            c.Anchor = c.Kind == TControlKind::Status ? TAnchor::BottomWide : TAnchor::Bottom;
    }
    return controls;
}

}  // namespace sorvane
