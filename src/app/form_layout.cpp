#include "app/form_layout.h"

#include <stdexcept>

#include "app/form.h"

namespace sorvane {

namespace {

// Vertical metrics, pixels at 96 dpi.
constexpr int kCheckHeight = 16;
constexpr int kEditHeight = 19;
constexpr int kListHeight = 20;
constexpr int kLabelHeight = 13;
constexpr int kLabelDrop = 3;      // a label beside an edit sits this much lower
constexpr int kHeadStep = 18;      // from a group's check box to its first row
constexpr int kHeaderStep = 14;    // from a row of column headers to its edits
constexpr int kRowStep = 23;       // from one row of edits to the next
constexpr int kRuleGap = 5;        // from a rule to the next group's check box
constexpr int kRuleLeft = 14;
constexpr int kRuleRight = 392;
constexpr int kCheckPad = 22;      // the box and its gap before the caption

constexpr int kPitchPage = 0;
constexpr int kEnvelopePage = 1;

// Appends controls in tab order and names the anonymous ones the way the
// dialog toolkit would (Label1, Bevel1, ...).
class TLayout {
public:
    explicit TLayout(std::deque<TControl>& Out) : Out_(Out), Labels_(0), Rules_(0), Page_(kAllPages), Group_() {}

    void OnPage(int Page) { Page_ = Page; Group_.clear(); }

    TControl& Add(const std::string& Name, TControlKind Kind, const std::string& Caption, TBounds Bounds) {
        Out_.emplace_back(Name, Kind, Caption, Page_, Bounds);
        return Out_.back();
    }

    // A label whose width follows its caption. Top is the label's own top.
    void Label(const std::string& Caption, int Left, int Top) {
        Add("Label" + std::to_string(++Labels_), TControlKind::Label, Caption,
            {Left, Top, CaptionWidth(Caption), kLabelHeight});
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

    // A check box; it heads the group of the controls added after it.
    TControl& Check(const std::string& Name, const std::string& Caption, int Left, int Top, bool HeadsGroup = true) {
        TControl& box = Add(Name, TControlKind::CheckBox, Caption,
                            {Left, Top, CaptionWidth(Caption) + kCheckPad, kCheckHeight});
        if (HeadsGroup) Group_ = Name;
        return box;
    }

    TControl& Edit(const std::string& Name, int Left, int Top, int Width, TRangeRule Range, int Fallback) {
        TControl& edit = Add(Name, TControlKind::Edit, "", {Left, Top, Width, kEditHeight});
        edit.Group = Group_;
        edit.Range = Range;
        edit.InitialFallback = Fallback;
        edit.Fallback = Fallback;
        edit.Text = std::to_string(Fallback);
        return edit;
    }

    // An edit followed by its unit label.
    void EditWithUnit(const std::string& Name, int Left, int Top, int Width, TRangeRule Range, int Fallback,
                      const std::string& Unit) {
        Edit(Name, Left, Top, Width, Range, Fallback);
        Beside(Unit, Left + Width + 3, Top);
    }

    void KeyList(const std::string& Name, int Left, int Top, int Width) {
        TControl& list = Add(Name, TControlKind::KeyList, "", {Left, Top, Width, kListHeight});
        list.Group = Group_;
        list.Items = KeyNames();
        list.DropDownHeight = 240;
    }

    void Button(const std::string& Name, const std::string& Caption, TBounds Bounds) {
        Add(Name, TControlKind::Button, Caption, Bounds);
    }

private:
    std::deque<TControl>& Out_;
    int Labels_;
    int Rules_;
    int Page_;
    std::string Group_;
};

using R = TRangeRule;

// Labelled edits in one row: "caption [edit] unit" repeated.
struct TCell {
    const char* Caption;
    const char* Name;
    R Range;
    int Fallback;
    const char* Unit;
    int Left;  // of the caption
};

void Row(TLayout& L, int Top, std::initializer_list<TCell> Cells, int EditWidth = 48) {
    for (const TCell& c : Cells) {
        int x = c.Left;
        if (*c.Caption) {
            L.Beside(c.Caption, x, Top);
            x += CaptionWidth(c.Caption) + 2;
        }
        L.EditWithUnit(c.Name, x, Top, EditWidth, c.Range, c.Fallback, c.Unit);
    }
}

// A group of one row: its check box at Box, the row under it, a rule after
// it when Closed. Returns the top of what follows.
int OneRowGroup(TLayout& L, int Box, int Top, const char* Name, const char* Caption,
                std::initializer_list<TCell> Cells, int EditWidth = 48, bool Closed = true) {
    L.Check(Name, Caption, Box, Top);
    Top += kHeadStep;
    Row(L, Top, Cells, EditWidth);
    Top += kRowStep;
    if (!Closed) return Top;
    L.Rule(Top);
    return Top + kRuleGap;
}

void PresetRow(TLayout& L) {
    L.Label("設定名", 8, 12);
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
    L.Check("cb_UsePitch", "ピッチを調整する", 16, y, false);
    y += 20;
    L.Rule(y);
    y += kRuleGap;

    L.Check("cb_UsePitOnkai", "音階遷移", box, y);
    y += kHeadStep;
    L.Label("上がるとき", 104, y);
    L.Label("下がるとき", 200, y);
    y += kHeaderStep;
    L.Beside("幅", text, y);
    L.EditWithUnit("tb_OnkaiLenUp", 104, y, 56, R::Int0_1000, 100, "ms");
    L.EditWithUnit("tb_OnkaiLenDown", 200, y, 56, R::Int0_1000, 100, "ms");
    y += kRowStep;
    L.Beside("開始位置", text, y);
    L.EditWithUnit("tb_OnkaiStartUp", 104, y, 56, R::Intm1000_1000, -50, "ms");
    L.EditWithUnit("tb_OnkaiStartDown", 200, y, 56, R::Intm1000_1000, -100, "ms");
    y += kRowStep;
    L.Rule(y);
    y += kRuleGap;

    y = OneRowGroup(L, box, y, "cb_UsePitOver", "オーバーシュート",
                    {{"上がるとき", "tb_OverPowUp", R::Intm1000_1000, 100, "cent", text},
                     {"下がるとき", "tb_OverPowDown", R::Intm1000_1000, 100, "cent", 204}});
    y = OneRowGroup(L, box, y, "cb_UsePitPrep", "プレパレーション",
                    {{"上がる", "tb_PrepPow", R::Intm1000_1000, 20, "cent", text},
                     {"下がる", "tb_PrepPowDown", R::Intm1000_1000, 0, "cent", 172},
                     {"幅", "tb_PrepLen", R::Int0_1000, 100, "ms", 300}});
    y = OneRowGroup(L, box, y, "cb_UsePitPhrase", "フレーズの出だし",
                    {{"強さ", "tb_PhrasePow", R::Intm1000_1000, 100, "cent", text},
                     {"幅", "tb_PhraseLen", R::Int0_1000, 100, "ms", 172}});
    y = OneRowGroup(L, box, y, "cb_UsePitNote", "連続する同音階の奇数番目の出だし",
                    {{"強さ", "tb_NotePow", R::Intm1000_1000, 100, "cent", text},
                     {"幅", "tb_NoteLen", R::Int0_1000, 100, "ms", 172}});

    L.Check("cb_UsePitNomal", "定常のゆれ", box, y);
    y += kHeadStep;
    constexpr int strength = 92;  // the grid's two columns
    constexpr int period = 180;
    L.Label("強さ", strength, y);
    L.Label("周期", period, y);
    y += kHeaderStep;
    L.Beside("初期", text, y);
    L.EditWithUnit("tb_YuriPow", strength, y, 48, R::Int0_1000, 100, "cent");
    L.EditWithUnit("tb_YuriCycle", period, y, 48, R::Int5_10000, 100, "ms");
    Row(L, y, {{"高さ", "tb_PitchCenter", R::Intm100_100, -100, "%", 306}}, 40);
    y += kRowStep;
    L.Beside("定常", text, y);
    L.EditWithUnit("tb_NomalPow", strength, y, 48, R::Int0_1000, 100, "cent");
    L.EditWithUnit("tb_NomalCycle", period, y, 48, R::Int5_10000, 100, "ms");
    y += kRowStep;
    L.Beside("減衰率", text, y);
    L.EditWithUnit("tb_GensuiPow", strength, y, 48, R::Int0_100, 100, "%");
    L.EditWithUnit("tb_GensuiCycle", period, y, 48, R::Int5_100, 100, "% (周波数）");
    y += kRowStep;
    L.Rule(y);
}

// Page "エンベロープ": seven groups, no master box.
void EnvelopePage(TLayout& L) {
    L.OnPage(kEnvelopePage);
    constexpr int box = 16;
    constexpr int text = 32;
    int y = 60;

    y = OneRowGroup(L, box, y, "cb_UseEnvAttack", "エンベロープを初期化",
                    {{"アタックの強さ", "tb_AttPower", R::Int0_200, 0, "%", text},
                     {"位置", "tb_AttStart", R::Intm1000_1000, 20, "ms", 194},
                     {"幅", "tb_AttBand", R::Int5_10000, 20, "ms", 300}});

    L.Check("cb_UseEnvBoin", "母音ごとの調整", box, y);
    y += kHeadStep;
    struct TVowel {
        const char* Kana;
        const char* Name;
        int Fallback;
    };
    constexpr TVowel vowels[] = {{"あ", "tb_Boin_A", 100}, {"い", "tb_Boin_I", 70}, {"う", "tb_Boin_U", 75},
                                 {"え", "tb_Boin_E", 70},  {"お", "tb_Boin_O", 90}, {"ん", "tb_Boin_N", 50}};
    constexpr int vowelStep = 52;
    for (int i = 0; i < 6; ++i) L.Label(vowels[i].Kana, text + i * vowelStep + 16, y);
    y += kHeaderStep;
    for (int i = 0; i < 6; ++i) L.Edit(vowels[i].Name, text + i * vowelStep, y, 44, R::Int0_200, vowels[i].Fallback);
    L.Beside("%", text + 5 * vowelStep + 47, y);
    y += kRowStep;
    L.Rule(y);
    y += kRuleGap;

    L.Check("cb_UseEnvPitch", "ピッチに追従する調整", box, y);
    y += kHeadStep;
    constexpr int keyStep = 120;
    constexpr int keyFallbacks[] = {30, 110, 50};
    for (int i = 0; i < 3; ++i) L.Label("キー" + std::to_string(i + 1), text + i * keyStep, y);
    y += kHeaderStep;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const int x = text + i * keyStep;
        L.KeyList("db_PitchKey_" + n, x, y, 56);
        L.EditWithUnit("tb_Pitch_" + n, x + 60, y, 40, R::Int0_200, keyFallbacks[i], "%");
    }
    y += kRowStep;
    L.Rule(y);
    y += kRuleGap;

    y = OneRowGroup(L, box, y, "cb_UseEnvPhrase", "フレーズ単位の音量調整",
                    {{"先端", "tb_PhraseHead", R::Int0_200, 130, "%", text},
                     {"両裾", "tb_PhraseMin", R::Int0_200, 60, "%", 122},
                     {"中央", "tb_PhraseMax", R::Int0_200, 120, "%", 212},
                     {"末端", "tb_PhraseFoot", R::Int0_200, 130, "%", 302}},
                    40);
    y = OneRowGroup(L, box, y, "cb_UseEnvLong", "長い音符を盛り上げる",
                    {{"長さ", "tb_LongLong", R::Int5_10000, 500, "Tick以上", text},
                     {"タメ", "tb_LongPre", R::Int0_200, 50, "%", 172},
                     {"ピーク", "tb_LongMax", R::Int0_200, 140, "%", 276}});
    y = OneRowGroup(L, box, y, "cb_UseEnvDiff", "前後の音階差による調整",
                    {{"±", "tb_Diff", R::Intm100_100, 20, "%", text}});
    L.Find("cb_UseEnvDiff").Tooltip = "隣の音符より高いとき+○%  低いとき-○%";
    OneRowGroup(L, box, y, "cb_UseEnvGuusuu", "連続する同音階の偶数番目を調整",
                {{"", "tb_Guusuu", R::Int0_200, 70, "%", text}}, 48, false);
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

    L.OnPage(kAllPages);
    L.Beside("フレーズを区切る休符の長さ", 12, 478);
    L.EditWithUnit("tb_PhraseSpace", 12 + CaptionWidth("フレーズを区切る休符の長さ") + 4, 478, 48,
                   R::Int5_10000, 300, "Tick以上");
    L.Button("Button2", "キャンセル", {232, 503, 80, 24});
    L.Button("Button1", "OK", {318, 503, 80, 24});
    return controls;
}

}  // namespace sorvane
