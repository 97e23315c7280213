#pragma once
#include <string>

#include "app/settings_store.h"

namespace sorvane {

// One complete set of dialog settings, the unit of persistence. Numbers that
// the user types stay the text of their edit box, exactly as typed or loaded;
// only the run driver turns them into numbers. The key fields hold indexes
// into the key list (0 "B7" ... 83 "C1"), -1 when nothing is selected.
struct TVetraSetting {
    TVetraSetting();

    std::string SettingName;
    int TabIndex;  // page shown: 0 pitch, 1 envelope
    bool UsePitch;
    bool UseEnvInit;
    bool UseEnvBoin;
    bool UseEnvPitch;
    bool UseEnvPhrase;
    bool UseEnvLong;
    bool UseEnvDiff;
    bool UseEnvGuusuu;
    bool UsePitOnkai;
    bool UsePitOver;
    bool UsePitPrep;
    bool UsePitPhrase;
    bool UsePitNote;
    bool UsePitNomal;
    std::string OnkaiLenUp;      // ms
    std::string OnkaiStartUp;    // ms
    std::string OnkaiLenDown;    // ms
    std::string OnkaiStartDown;  // ms
    std::string OverPowUp;       // cents
    std::string OverPowDown;     // cents
    std::string PrepPowUp;       // cents
    std::string PrepPowDown;     // cents
    std::string PrepLen;         // ms
    std::string PhrasePow;       // cents
    std::string PhraseLen;       // ms
    std::string NotePow;         // cents
    std::string NoteLen;         // ms
    std::string YuriPow;         // cents
    std::string YuriCycle;       // ms
    std::string NomalPow;        // cents
    std::string NomalCycle;      // ms
    std::string GensuiPow;       // percent
    std::string GensuiCycle;     // percent
    std::string PitchCenter;     // percent
    std::string PhraseSpace;     // ticks
    std::string EnvAttackBand;   // ms
    std::string EnvAttackVol;    // percent
    std::string EnvAttackStart;  // ms
    int EnvNoteVol_NoteNum1;     // key list index
    int EnvNoteVol_NoteNum2;
    int EnvNoteVol_NoteNum3;
    std::string EnvNoteVol_Volume1;  // percent
    std::string EnvNoteVol_Volume2;
    std::string EnvNoteVol_Volume3;
    std::string EnvNumDiffVol;     // percent
    std::string EnvGuusuuVol;      // percent
    std::string LongNoteLength;    // ticks
    std::string EnvLongVol;        // percent
    std::string EnvLongPreVol;     // percent
    std::string EnvPhraseMaxVol;   // percent
    std::string EnvPhraseMinVol;   // percent
    std::string EnvPhraseHeadVol;  // percent
    std::string EnvPhraseFootVol;  // percent
    std::string EnvBoinVol_A;      // percent, one per vowel
    std::string EnvBoinVol_I;
    std::string EnvBoinVol_U;
    std::string EnvBoinVol_E;
    std::string EnvBoinVol_O;
    std::string EnvBoinVol_N;
};

bool operator==(const TVetraSetting& A, const TVetraSetting& B);
inline bool operator!=(const TVetraSetting& A, const TVetraSetting& B) { return !(A == B); }

// Section names of the store: the defaults, the last confirmed run, and the
// presets "1" ... "N".
inline constexpr const char* kDefaultSection = "0";
inline constexpr const char* kNowSection = "Now";
inline constexpr const char* kDefaultPresetName = "デフォルト";

// The built-in settings, named after Section as a load of a missing section gives.
TVetraSetting DefaultSettings(const std::string& Section);

// Fill Setting from Section; every field is assigned, from the stored value or
// its default. A switch whose text is no decimal integer throws
// std::runtime_error; the fields read before it keep their new values.
// LoadSettings opens and closes the store itself; ReadSettings works inside a
// session the caller holds open.
void LoadSettings(TSettingsStore& Store, TVetraSetting& Setting, const std::string& Section);
void ReadSettings(TSettingsStore& Store, TVetraSetting& Setting, const std::string& Section);

// Write all 61 values of Setting into Section, creating it as needed and
// leaving other values of the section alone.
void StoreSettings(TSettingsStore& Store, const TVetraSetting& Setting, const std::string& Section);
void WriteSettings(TSettingsStore& Store, const TVetraSetting& Setting, const std::string& Section);

}  // namespace sorvane
