/*
 * Ties each dialog setting, in one constant row, to its store name, its TVetraSetting field, its
 * control, its switching box, its number range and the engine parameter it feeds. The builder
 * functions fill in the parts that are fixed for a kind of row, so the table itself lists only
 * what differs. During a run, TForm1::WriteEngineValues walks the rows of one box in table order,
 * has EngineValue scale the dialog's number and hands the result to SetEngineValue. That order
 * matters: EnvPhraseMinVol has to stand before the phrase head and foot rows, whose values are
 * divided by it.
 */
#include "app/setting_table.h"

#include "document/stringtools.h"
#include "engine/engine.h"

namespace sorvane {

namespace {

using S = TVetraSetting;
using E = TUtauVetra;
using R = TRangeRule;
using K = TSettingKind;

// For rows that only the dialog and the store use: the name, the page and the switches.
// WriteEngineValues passes over scale None before it looks at anything else, so the last two
// values have no effect here.
constexpr TEngineUse kNoEngine{TEngineScale::None, nullptr, 0, 0, true, 0};

// ---- What the engine gets ----

// Written whatever the state of the row's box.
constexpr TEngineUse Kept(TEngineScale Scale, double E::*Field) { return {Scale, Field, 0, 0, true, 0}; }
// Written as Neutral when the row's pitch box is clear.
constexpr TEngineUse Off(TEngineScale Scale, double E::*Field, double Neutral) {
    // Neutral goes to SetEngineValue without passing through EngineValue, so it is given in engine
    // units: the 1.0 of GensuiCycle means 100 %, not 1 %.
    return {Scale, Field, 0, 0, false, Neutral};
}
// Plain scale, whatever the unit shown: PhraseSpace and LongNoteLength, which are in ticks, use it
// as well as the millisecond rows.
constexpr TEngineUse Ms(double E::*Field) { return Kept(TEngineScale::Plain, Field); }
// For volume rows the kept flag makes no difference, as RunPasses writes their values only when
// the box is checked.
constexpr TEngineUse Ratio(double E::*Field) { return Kept(TEngineScale::Percent, Field); }
// V is the place in the engine's EnvBoinVol, 1 to 6 in the order of the vowel rows. 0 marks a row
// without a vowel, so entry 0 cannot be reached from the table.
constexpr TEngineUse Vowel(int V) { return {TEngineScale::Percent, nullptr, V, 0, true, 0}; }
// P is the place in EnvNoteVol, 1 to 3. A point is filled by two rows with the same P, one for its
// volume and one for its key; 0 marks a row without a point.
constexpr TEngineUse PointRatio(int P) { return {TEngineScale::Percent, nullptr, 0, P, true, 0}; }
// The scale is what sends this row to the point's Key instead of its Ratio. The cents are worked
// out by WriteEngineValues from the key's name, not by EngineValue.
constexpr TEngineUse PointKey(int P) { return {TEngineScale::KeyCents, nullptr, 0, P, true, 0}; }

// ---- Rows by kind ----

constexpr TSettingInfo Switch(const char* Store, bool S::*Flag, const char* Control, const char* Caption,
                              const char* Master = "") {
    // Master lands in the same member as the box of a number row. WritePitchParameters finds the
    // pitch groups by it: a new pitch switch has to name "cb_UsePitch" here, or its group's values
    // are never written by that method.
    return {Store, K::Switch, nullptr, Flag, nullptr, "1", 0, Control, Caption, "", Master, R::None, 0, kNoEngine};
}

// Stored is text because the field is text, while Fallback is an integer that stands in for an
// entry that does not parse. An empty Box means no box governs the row, and it is written on every
// run before AnalyzePhrases, as PhraseSpace is.
constexpr TSettingInfo Number(const char* Store, std::string S::*Field, const char* Stored, const char* Control,
                              const char* Caption, const char* Unit, const char* Box, R Range, int Fallback,
                              TEngineUse Engine) {
    // Of the three member pointers only the text one is set. RefuseUnstorableSettings relies on
    // that to pick the rows whose control text it has to check.
    return {Store, K::Number, Field, nullptr, nullptr, Stored, 0, Control, Caption, Unit, Box, Range, Fallback, Engine};
}

// Stored is a place in KeyNames(), not a note number. It also serves during a run: when the list
// has nothing selected, WriteEngineValues takes the name at that place, so it must stay within the
// list.
constexpr TSettingInfo Key(const char* Store, int S::*Index, int Stored, const char* Control, const char* Caption,
                           int Point) {
    // The box is fixed, so the keys are written in the same call as the three point volumes,
    // before ApplyPitchVolume runs. Range and fallback are unused by that path, which reads a
    // selection and not a typed number.
    return {Store,   K::Key,   nullptr, nullptr,          Index, "", Stored, Control, Caption, "", "cb_UseEnvPitch",
            R::None, 0,        PointKey(Point)};
}

// The number reaches the engine unscaled: "-30" cent becomes -30.0.
constexpr TEngineScale kAsIs = TEngineScale::Plain;
// A percentage reaches the engine as a ratio: "70" becomes 0.7, and the Neutral beside it is a
// ratio too.
constexpr TEngineScale kRatio = TEngineScale::Percent;

// The three numbers of each setting differ on purpose: the stored default
// (what a new user sees), the box's initial fallback (what a wrong entry
// becomes before any valid one) and the engine's own value (engine.cpp, used
// only when no dialog writes the parameter).
constexpr std::array<TSettingInfo, kSettingCount> kTable{{
    {"SettingName", K::Name, &S::SettingName, nullptr, nullptr, "", 0, "cb_Preset", "設定名", "", "", R::None, 0,
     kNoEngine},
    {"TabIndex", K::Page, nullptr, nullptr, &S::TabIndex, "", 0, "PageControl1", "", "", "", R::None, 0, kNoEngine},

    Switch("UsePitch", &S::UsePitch, "cb_UsePitch", "ピッチを調整する"),
    Switch("UseEnvInit", &S::UseEnvInit, "cb_UseEnvAttack", "エンベロープを初期化"),
    Switch("UseEnvBoin", &S::UseEnvBoin, "cb_UseEnvBoin", "母音ごとの調整"),
    Switch("UseEnvPitch", &S::UseEnvPitch, "cb_UseEnvPitch", "ピッチに追従する調整"),
    Switch("UseEnvPhrase", &S::UseEnvPhrase, "cb_UseEnvPhrase", "フレーズ単位の音量調整"),
    Switch("UseEnvLong", &S::UseEnvLong, "cb_UseEnvLong", "長い音符を盛り上げる"),
    Switch("UseEnvDiff", &S::UseEnvDiff, "cb_UseEnvDiff", "前後の音階差による調整"),
    Switch("UseEnvGuusuu", &S::UseEnvGuusuu, "cb_UseEnvGuusuu", "連続する同音階の偶数番目を調整"),
    Switch("UsePitOnkai", &S::UsePitOnkai, "cb_UsePitOnkai", "音階遷移", "cb_UsePitch"),
    Switch("UsePitOver", &S::UsePitOver, "cb_UsePitOver", "オーバーシュート", "cb_UsePitch"),
    Switch("UsePitPrep", &S::UsePitPrep, "cb_UsePitPrep", "プレパレーション", "cb_UsePitch"),
    Switch("UsePitPhrase", &S::UsePitPhrase, "cb_UsePitPhrase", "フレーズの出だし", "cb_UsePitch"),
    Switch("UsePitNote", &S::UsePitNote, "cb_UsePitNote", "連続する同音階の奇数番目の出だし", "cb_UsePitch"),
    Switch("UsePitNomal", &S::UsePitNomal, "cb_UsePitNomal", "定常のゆれ", "cb_UsePitch"),

    // store name, field, stored default, control, caption, unit, box, range, initial fallback, engine
    Number("OnkaiLenUp", &S::OnkaiLenUp, "80", "tb_OnkaiLenUp", "幅", "ms", "cb_UsePitOnkai", R::Int0_1000, 100,
           Ms(&E::OnkaiLenUp)),
    Number("OnkaiStartUp", &S::OnkaiStartUp, "-40", "tb_OnkaiStartUp", "開始位置", "ms", "cb_UsePitOnkai",
           R::Intm1000_1000, -50, Ms(&E::OnkaiStartUp)),
    Number("OnkaiLenDown", &S::OnkaiLenDown, "100", "tb_OnkaiLenDown", "", "ms", "cb_UsePitOnkai", R::Int0_1000, 100,
           Ms(&E::OnkaiLenDown)),
    Number("OnkaiStartDown", &S::OnkaiStartDown, "-100", "tb_OnkaiStartDown", "", "ms", "cb_UsePitOnkai",
           R::Intm1000_1000, -100, Ms(&E::OnkaiStartDown)),
    Number("OverPowUp", &S::OverPowUp, "20", "tb_OverPowUp", "上がるとき", "cent", "cb_UsePitOver", R::Intm1000_1000,
           100, Off(kAsIs, &E::OverPowUp, 0)),
    Number("OverPowDown", &S::OverPowDown, "-30", "tb_OverPowDown", "下がるとき", "cent", "cb_UsePitOver",
           R::Intm1000_1000, 100, Off(kAsIs, &E::OverPowDown, 0)),
    Number("PrepPowUp", &S::PrepPowUp, "-20", "tb_PrepPow", "上がる", "cent", "cb_UsePitPrep", R::Intm1000_1000, 20,
           Off(kAsIs, &E::PrepPowUp, 0)),
    Number("PrepPowDown", &S::PrepPowDown, "0", "tb_PrepPowDown", "下がる", "cent", "cb_UsePitPrep", R::Intm1000_1000,
           0, Off(kAsIs, &E::PrepPowDown, 0)),
    Number("PrepLen", &S::PrepLen, "80", "tb_PrepLen", "幅", "ms", "cb_UsePitPrep", R::Int0_1000, 100,
           Off(kAsIs, &E::PrepLen, 0)),
    Number("PhrasePow", &S::PhrasePow, "-200", "tb_PhrasePow", "強さ", "cent", "cb_UsePitPhrase", R::Intm1000_1000,
           100, Off(kAsIs, &E::PhrasePow, 0)),
    Number("PhraseLen", &S::PhraseLen, "300", "tb_PhraseLen", "幅", "ms", "cb_UsePitPhrase", R::Int0_1000, 100,
           Off(kAsIs, &E::PhraseLen, 0)),
    Number("NotePow", &S::NotePow, "-100", "tb_NotePow", "強さ", "cent", "cb_UsePitNote", R::Intm1000_1000, 100,
           Off(kAsIs, &E::NotePow, 0)),
    Number("NoteLen", &S::NoteLen, "80", "tb_NoteLen", "幅", "ms", "cb_UsePitNote", R::Int0_1000, 100,
           Off(kAsIs, &E::NoteLen, 0)),
    Number("YuriPow", &S::YuriPow, "30", "tb_YuriPow", "初期", "cent", "cb_UsePitNomal", R::Int0_1000, 100,
           Off(kAsIs, &E::YuriPow, 0)),
    Number("YuriCycle", &S::YuriCycle, "100", "tb_YuriCycle", "", "ms", "cb_UsePitNomal", R::Int5_10000, 100,
           Ms(&E::YuriCycle)),
    Number("NomalPow", &S::NomalPow, "10", "tb_NomalPow", "定常", "cent", "cb_UsePitNomal", R::Int0_1000, 100,
           Off(kAsIs, &E::NomalPow, 0)),
    Number("NomalCycle", &S::NomalCycle, "250", "tb_NomalCycle", "", "ms", "cb_UsePitNomal", R::Int5_10000, 100,
           Ms(&E::NomalCycle)),
    Number("GensuiPow", &S::GensuiPow, "70", "tb_GensuiPow", "減衰率", "%", "cb_UsePitNomal", R::Int0_100, 100,
           Off(kRatio, &E::GensuiPow, 0)),
    Number("GensuiCycle", &S::GensuiCycle, "70", "tb_GensuiCycle", "", "% (周波数）", "cb_UsePitNomal", R::Int5_100,
           100, Off(kRatio, &E::GensuiCycle, 1.0)),
    Number("PitchCenter", &S::PitchCenter, "-100", "tb_PitchCenter", "高さ", "%", "cb_UsePitNomal", R::Intm100_100,
           -100, Off(kRatio, &E::PitchCenter, 0)),
    Number("PhraseSpace", &S::PhraseSpace, "200", "tb_PhraseSpace", "フレーズを区切る休符の長さ", "Tick以上", "",
           R::Int5_10000, 300, Ms(&E::PhraseSpace)),
    Number("EnvAttackVol", &S::EnvAttackVol, "110", "tb_AttPower", "アタックの強さ", "%", "cb_UseEnvAttack",
           R::Int0_200, 0, Ratio(&E::EnvAttackVol)),
    Number("EnvAttackBand", &S::EnvAttackBand, "20", "tb_AttBand", "幅", "ms", "cb_UseEnvAttack", R::Int5_10000, 20,
           Ms(&E::EnvAttackBand)),
    Number("EnvAttackStart", &S::EnvAttackStart, "-20", "tb_AttStart", "位置", "ms", "cb_UseEnvAttack",
           R::Intm1000_1000, 20, Ms(&E::EnvAttackStart)),
    Number("LongNoteLength", &S::LongNoteLength, "960", "tb_LongLong", "長さ", "Tick以上", "cb_UseEnvLong",
           R::Int5_10000, 500, Ms(&E::LongNoteLength)),
    Number("EnvLongPreVol", &S::EnvLongPreVol, "70", "tb_LongPre", "タメ", "%", "cb_UseEnvLong", R::Int0_200, 50,
           Ratio(&E::EnvLongPreVol)),
    Number("EnvLongVol", &S::EnvLongVol, "110", "tb_LongMax", "ピーク", "%", "cb_UseEnvLong", R::Int0_200, 140,
           Ratio(&E::EnvLongVol)),
    Number("EnvBoinVol_A", &S::EnvBoinVol_A, "100", "tb_Boin_A", "あ", "%", "cb_UseEnvBoin", R::Int0_200, 100, Vowel(1)),
    Number("EnvBoinVol_I", &S::EnvBoinVol_I, "70", "tb_Boin_I", "い", "%", "cb_UseEnvBoin", R::Int0_200, 70, Vowel(2)),
    Number("EnvBoinVol_U", &S::EnvBoinVol_U, "75", "tb_Boin_U", "う", "%", "cb_UseEnvBoin", R::Int0_200, 75, Vowel(3)),
    Number("EnvBoinVol_E", &S::EnvBoinVol_E, "70", "tb_Boin_E", "え", "%", "cb_UseEnvBoin", R::Int0_200, 70, Vowel(4)),
    Number("EnvBoinVol_O", &S::EnvBoinVol_O, "90", "tb_Boin_O", "お", "%", "cb_UseEnvBoin", R::Int0_200, 90, Vowel(5)),
    Number("EnvBoinVol_N", &S::EnvBoinVol_N, "50", "tb_Boin_N", "ん", "%", "cb_UseEnvBoin", R::Int0_200, 50, Vowel(6)),
    Number("EnvNoteVol_Volume1", &S::EnvNoteVol_Volume1, "70", "tb_Pitch_1", "", "%", "cb_UseEnvPitch", R::Int0_200, 30,
           PointRatio(1)),
    Number("EnvNoteVol_Volume2", &S::EnvNoteVol_Volume2, "110", "tb_Pitch_2", "", "%", "cb_UseEnvPitch", R::Int0_200,
           110, PointRatio(2)),
    Number("EnvNoteVol_Volume3", &S::EnvNoteVol_Volume3, "70", "tb_Pitch_3", "", "%", "cb_UseEnvPitch", R::Int0_200, 50,
           PointRatio(3)),
    Number("EnvPhraseMinVol", &S::EnvPhraseMinVol, "80", "tb_PhraseMin", "両裾", "%", "cb_UseEnvPhrase", R::Int0_200,
           60, Ratio(&E::EnvPhraseMinVol)),
    Number("EnvPhraseMaxVol", &S::EnvPhraseMaxVol, "110", "tb_PhraseMax", "中央", "%", "cb_UseEnvPhrase", R::Int0_200,
           120, Ratio(&E::EnvPhraseMaxVol)),
    Number("EnvPhraseHeadVol", &S::EnvPhraseHeadVol, "100", "tb_PhraseHead", "先端", "%", "cb_UseEnvPhrase",
           R::Int0_200, 130, Kept(TEngineScale::PercentOfPhraseMin, &E::EnvPhraseHeadVol)),
    Number("EnvPhraseFootVol", &S::EnvPhraseFootVol, "100", "tb_PhraseFoot", "末端", "%", "cb_UseEnvPhrase",
           R::Int0_200, 130, Kept(TEngineScale::PercentOfPhraseMin, &E::EnvPhraseFootVol)),
    Number("EnvNumDiffVol", &S::EnvNumDiffVol, "10", "tb_Diff", "±", "%", "cb_UseEnvDiff", R::Intm100_100, 20,
           Ratio(&E::EnvNumDiffVol)),
    Number("EnvGuusuuVol", &S::EnvGuusuuVol, "80", "tb_Guusuu", "", "%", "cb_UseEnvGuusuu", R::Int0_200, 70,
           Ratio(&E::EnvGuusuuVol)),

    Key("EnvNoteVol_NoteNum1", &S::EnvNoteVol_NoteNum1, 71, "db_PitchKey_1", "キー1", 1),
    Key("EnvNoteVol_NoteNum2", &S::EnvNoteVol_NoteNum2, 35, "db_PitchKey_2", "キー2", 2),
    Key("EnvNoteVol_NoteNum3", &S::EnvNoteVol_NoteNum3, 23, "db_PitchKey_3", "キー3", 3),
}};

}  // namespace

// The reference stays valid for the whole program, as do pointers to its rows. kSettingCount has
// to match the rows exactly: too small does not compile, too large leaves blank rows at the end
// for every walk over the table to meet.
const std::array<TSettingInfo, kSettingCount>& SettingTable() { return kTable; }

// Compares exactly, upper and lower case included, with the names used in the store. These can
// differ from the control's: "UseEnvInit" is the row of cb_UseEnvAttack.
const TSettingInfo* FindSetting(const std::string& StoreName) {
    for (const TSettingInfo& row : kTable)
        if (StoreName == row.StoreName) return &row;
    // Null is the answer for an unknown name, so a caller has to test it before using the row.
    return nullptr;
}

// Matches the row's own control, not the box that switches it: "cb_UseEnvAttack" gives the
// UseEnvInit row, and none of the attack numbers under that box. Null when no row has the control.
const TSettingInfo* FindSettingOfControl(const std::string& Control) {
    for (const TSettingInfo& row : kTable)
        if (Control == row.Control) return &row;
    return nullptr;
}

// Fallback comes from the caller and is separate from Row.Fallback, so a box can fall back on
// another number than its initial one.
int DialogNumber(const TSettingInfo& Row, const std::string& Text, int Fallback) {
    // Text that is not a whole 32-bit integer takes the fallback, not the nearest number: "12.5",
    // "80 " with a trailing blank and "99999999999" all do. The fallback is then held to the row's
    // range like a typed number.
    return ClampToRange(Row.Range, TextToIntDef(Text, Fallback));
}

namespace {

// A double on purpose: with an integer 100, a setting of 70 would divide to 0 instead of 0.7.
constexpr double kPercent = 100.0;  // dialog percentages become ratios

}  // namespace

// PhraseMinRatio is the 両裾 value already scaled, and only the head and foot rows use it.
double EngineValue(const TSettingInfo& Row, int Number, double PhraseMinRatio) {
    switch (Row.Engine.Scale) {
        case TEngineScale::Percent: return Number / kPercent;
        // With 両裾 at 80 the ratio is 0.8, so a head of 100 gives 100 / 100 / 0.8 = 1.25. A ratio
        // of 0 would give no finite level; Button1Click refuses that before the passes start.
        case TEngineScale::PercentOfPhraseMin: return Number / kPercent / PhraseMinRatio;
        case TEngineScale::None:
        case TEngineScale::Plain:
        case TEngineScale::KeyCents: break;
    }
    // Plain numbers pass unchanged, only widened to double.
    return Number;
}

// Value must already be in engine units. The first target the row names takes it, and a row with
// no field, vowel or point changes nothing.
void SetEngineValue(TUtauVetra& Engine, const TSettingInfo& Row, double Value) {
    // Only one of Field, Vowel and PitchPoint is set by the builders above, so the order of the
    // first two tests decides nothing.
    const TEngineUse& use = Row.Engine;
    if (use.Field) Engine.*use.Field = Value;
    else if (use.Vowel > 0) Engine.EnvBoinVol[static_cast<std::size_t>(use.Vowel)] = Value;
    else if (use.PitchPoint > 0 && use.Scale == TEngineScale::KeyCents)
        Engine.EnvNoteVol[static_cast<std::size_t>(use.PitchPoint)].Key = static_cast<int>(Value);
    else if (use.PitchPoint > 0) Engine.EnvNoteVol[static_cast<std::size_t>(use.PitchPoint)].Ratio = Value;
}

}  // namespace sorvane
