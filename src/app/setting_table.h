#pragma once
// Every setting of the dialog, declared once.
//
// One row per value of a store section (61 rows, in the order the stores
// write them). A row says where the value lives in a TVetraSetting, how a
// store reads and writes it, which control of the dialog shows it (name,
// caption, unit, range, initial fallback, the check box that enables it)
// and what the engine gets from it. The stores (LoadSettings/StoreSettings),
// the form (its controls, FormToSetting/SettingToForm, the enabling rule)
// and the run driver (the engine's parameters) all read this table, so a
// setting is added or changed here and nowhere else.
//
// How a view uses it: walk SettingTable() and look at Kind. A Number row's
// Control names the edit box in TForm1::Controls(); its Caption and Unit are
// the texts around the box, Range and Fallback its rule, and Switch the
// check box that enables it. A view that shows a record without a form (a
// preview of the settings, say) reads the field through Text/Flag/Index and
// turns a Number into what the engine gets with DialogNumber and
// EngineValue. Layout, tooltips and the grid headers stay the form's.
#include <array>
#include <cstddef>
#include <string>

#include "app/control.h"
#include "app/settings.h"

namespace sorvane {

class TUtauVetra;

enum class TSettingKind {
    Name,    // SettingName: the preset box's text; defaults to the section's name
    Page,    // TabIndex: the page shown, stored as an integer
    Switch,  // a check box, stored as the text "1" or "0"
    Number,  // an edit box's text, stored exactly as shown
    Key,     // a key list's selected index, stored as an integer
};

// How the run driver turns the whole number of an edit box (or the note of a
// key list) into the engine's value.
enum class TEngineScale {
    None,                // no engine value of its own
    Plain,               // as it stands: ms, ticks, cents
    Percent,             // percent -> ratio (/ 100)
    PercentOfPhraseMin,  // percent -> ratio, relative to the 両裾 ratio (EnvPhraseMinVol)
    KeyCents,            // key list: the selected note's number x 100
};

// What the run driver gives the engine from a row, right before the pass of
// the row's group. The value goes into a plain parameter, or into one slot of
// the vowel volumes or of the pitch-to-volume points.
struct TEngineUse {
    TEngineScale Scale;
    double TUtauVetra::*Field;  // nullptr for the array slots and rows without a value
    int Vowel;                  // 1 a ... 6 n: EnvBoinVol[Vowel]; 0 when not
    int PitchPoint;             // 1 ... 3: EnvNoteVol[PitchPoint]; 0 when not
    // The pitch groups write their values even when their box is clear:
    // then Neutral goes in instead, unless KeptWhenOff, where the dialog's
    // value is written all the same (the scale transition, whose box cannot
    // be cleared, and the wobble periods, which also time the overshoot and
    // the return after it). A clear volume box skips its pass, and its
    // values are not written at all.
    bool KeptWhenOff;
    double Neutral;
};

struct TSettingInfo {
    const char* StoreName;  // value name in a store section
    TSettingKind Kind;

    // The record's field: the one that Kind names, the others null.
    std::string TVetraSetting::*Text;  // Name, Number
    bool TVetraSetting::*Flag;         // Switch
    int TVetraSetting::*Index;         // Page, Key

    // What a load gives when the section or the value is missing: the text
    // of a Number or Switch row, the integer of a Page or Key row (a key
    // list index: 71 "C2", 35 "C5", 23 "C6"). A Name row defaults to the
    // section's own name.
    const char* StoredText;
    int StoredInteger;

    // The control that shows the value, and the texts the dialog puts beside
    // it: the label that names it on its line (empty where it shares the
    // line's label with the box before it), and the unit after an edit box.
    const char* Control;
    const char* Caption;
    const char* Unit;
    // The check box that enables the control; empty when it is always
    // enabled. For a pitch group's own box, the master cb_UsePitch.
    const char* Switch;
    // Edit boxes: the range handler and the initial fallback, the number a
    // box falls back to until the user has left it with a valid entry.
    TRangeRule Range;
    int Fallback;

    TEngineUse Engine;
};

inline constexpr std::size_t kSettingCount = 61;

// The rows in store order: name, page, the fourteen switches, the numbers,
// the three keys.
const std::array<TSettingInfo, kSettingCount>& SettingTable();

// The row of a store value name or of a control name; nullptr when none.
const TSettingInfo* FindSetting(const std::string& StoreName);
const TSettingInfo* FindSettingOfControl(const std::string& Control);

// An edit box's text as the engine sees it: the text as an integer (Fallback
// when it is none), raised or lowered into the range.
int DialogNumber(const TSettingInfo& Row, const std::string& Text, int Fallback);

// Number rows: the box's whole number as the engine's value. Ratios of the
// phrase head and foot need the 両裾 ratio (PhraseMinRatio); other rows
// ignore it.
double EngineValue(const TSettingInfo& Row, int Number, double PhraseMinRatio);

// Puts Value into the row's engine slot; a Key row's value is its cents.
void SetEngineValue(TUtauVetra& Engine, const TSettingInfo& Row, double Value);

}  // namespace sorvane
