#include "app/settings.h"

#include <stdexcept>

#include "app/int_text.h"

namespace sorvane {

namespace {

struct TSwitchValue {
    const char* Name;
    bool TVetraSetting::*Field;
};

struct TTextValue {
    const char* Name;
    std::string TVetraSetting::*Field;
    const char* Default;
};

struct TKeyValue {
    const char* Name;
    int TVetraSetting::*Field;
    int Default;  // key list index: 71 "C2", 35 "C5", 23 "C6"
};

using S = TVetraSetting;

// Every switch defaults to on.
constexpr TSwitchValue kSwitches[] = {
    {"UsePitch", &S::UsePitch},         {"UseEnvInit", &S::UseEnvInit},     {"UseEnvBoin", &S::UseEnvBoin},
    {"UseEnvPitch", &S::UseEnvPitch},   {"UseEnvPhrase", &S::UseEnvPhrase}, {"UseEnvLong", &S::UseEnvLong},
    {"UseEnvDiff", &S::UseEnvDiff},     {"UseEnvGuusuu", &S::UseEnvGuusuu}, {"UsePitOnkai", &S::UsePitOnkai},
    {"UsePitOver", &S::UsePitOver},     {"UsePitPrep", &S::UsePitPrep},     {"UsePitPhrase", &S::UsePitPhrase},
    {"UsePitNote", &S::UsePitNote},     {"UsePitNomal", &S::UsePitNomal},
};

constexpr TTextValue kTexts[] = {
    {"OnkaiLenUp", &S::OnkaiLenUp, "80"},
    {"OnkaiStartUp", &S::OnkaiStartUp, "-40"},
    {"OnkaiLenDown", &S::OnkaiLenDown, "100"},
    {"OnkaiStartDown", &S::OnkaiStartDown, "-100"},
    {"OverPowUp", &S::OverPowUp, "20"},
    {"OverPowDown", &S::OverPowDown, "-30"},
    {"PrepPowUp", &S::PrepPowUp, "-20"},
    {"PrepPowDown", &S::PrepPowDown, "0"},
    {"PrepLen", &S::PrepLen, "80"},
    {"PhrasePow", &S::PhrasePow, "-200"},
    {"PhraseLen", &S::PhraseLen, "300"},
    {"NotePow", &S::NotePow, "-100"},
    {"NoteLen", &S::NoteLen, "80"},
    {"YuriPow", &S::YuriPow, "30"},
    {"YuriCycle", &S::YuriCycle, "100"},
    {"NomalPow", &S::NomalPow, "10"},
    {"NomalCycle", &S::NomalCycle, "250"},
    {"GensuiPow", &S::GensuiPow, "70"},
    {"GensuiCycle", &S::GensuiCycle, "70"},
    {"PitchCenter", &S::PitchCenter, "-100"},
    {"PhraseSpace", &S::PhraseSpace, "200"},
    {"EnvAttackVol", &S::EnvAttackVol, "110"},
    {"EnvAttackBand", &S::EnvAttackBand, "20"},
    {"EnvAttackStart", &S::EnvAttackStart, "-20"},
    {"LongNoteLength", &S::LongNoteLength, "960"},
    {"EnvLongPreVol", &S::EnvLongPreVol, "70"},
    {"EnvLongVol", &S::EnvLongVol, "110"},
    {"EnvBoinVol_A", &S::EnvBoinVol_A, "100"},
    {"EnvBoinVol_I", &S::EnvBoinVol_I, "70"},
    {"EnvBoinVol_U", &S::EnvBoinVol_U, "75"},
    {"EnvBoinVol_E", &S::EnvBoinVol_E, "70"},
    {"EnvBoinVol_O", &S::EnvBoinVol_O, "90"},
    {"EnvBoinVol_N", &S::EnvBoinVol_N, "50"},
    {"EnvNoteVol_Volume1", &S::EnvNoteVol_Volume1, "70"},
    {"EnvNoteVol_Volume2", &S::EnvNoteVol_Volume2, "110"},
    {"EnvNoteVol_Volume3", &S::EnvNoteVol_Volume3, "70"},
    {"EnvPhraseMinVol", &S::EnvPhraseMinVol, "80"},
    {"EnvPhraseMaxVol", &S::EnvPhraseMaxVol, "110"},
    {"EnvPhraseHeadVol", &S::EnvPhraseHeadVol, "100"},
    {"EnvPhraseFootVol", &S::EnvPhraseFootVol, "100"},
    {"EnvNumDiffVol", &S::EnvNumDiffVol, "10"},
    {"EnvGuusuuVol", &S::EnvGuusuuVol, "80"},
};

constexpr TKeyValue kKeys[] = {
    {"EnvNoteVol_NoteNum1", &S::EnvNoteVol_NoteNum1, 71},
    {"EnvNoteVol_NoteNum2", &S::EnvNoteVol_NoteNum2, 35},
    {"EnvNoteVol_NoteNum3", &S::EnvNoteVol_NoteNum3, 23},
};

constexpr int kDefaultTabIndex = 0;

// A switch is stored as "1" or "0"; any decimal integer is taken, its lowest
// eight bits deciding, as the store has always been read.
bool ReadSwitch(TSettingsStore& Store, const std::string& Section, const char* Name) {
    const std::string text = Store.ReadString(Section, Name, "1");
    int value = 0;
    if (!ParseInt32(text, value))
        throw std::runtime_error("設定 \"" + Section + "\" の " + Name + " の値 \"" + text +
                                 "\" は整数ではありません (1 でオン、0 でオフ)。");
    return (value & 0xFF) != 0;
}

}  // namespace

TVetraSetting::TVetraSetting()
    : SettingName(),
      TabIndex(kDefaultTabIndex),
      UsePitch(true),
      UseEnvInit(true),
      UseEnvBoin(true),
      UseEnvPitch(true),
      UseEnvPhrase(true),
      UseEnvLong(true),
      UseEnvDiff(true),
      UseEnvGuusuu(true),
      UsePitOnkai(true),
      UsePitOver(true),
      UsePitPrep(true),
      UsePitPhrase(true),
      UsePitNote(true),
      UsePitNomal(true),
      EnvNoteVol_NoteNum1(kKeys[0].Default),
      EnvNoteVol_NoteNum2(kKeys[1].Default),
      EnvNoteVol_NoteNum3(kKeys[2].Default) {
    for (const TTextValue& v : kTexts) this->*v.Field = v.Default;
}

bool operator==(const TVetraSetting& A, const TVetraSetting& B) {
    if (A.SettingName != B.SettingName || A.TabIndex != B.TabIndex) return false;
    for (const TSwitchValue& v : kSwitches)
        if (A.*v.Field != B.*v.Field) return false;
    for (const TTextValue& v : kTexts)
        if (A.*v.Field != B.*v.Field) return false;
    for (const TKeyValue& v : kKeys)
        if (A.*v.Field != B.*v.Field) return false;
    return true;
}

TVetraSetting DefaultSettings(const std::string& Section) {
    TVetraSetting setting;
    setting.SettingName = Section;
    return setting;
}

void ReadSettings(TSettingsStore& Store, TVetraSetting& Setting, const std::string& Section) {
    Setting.SettingName = Store.ReadString(Section, "SettingName", Section);
    Setting.TabIndex = Store.ReadInteger(Section, "TabIndex", kDefaultTabIndex);
    for (const TSwitchValue& v : kSwitches) Setting.*v.Field = ReadSwitch(Store, Section, v.Name);
    for (const TTextValue& v : kTexts) Setting.*v.Field = Store.ReadString(Section, v.Name, v.Default);
    for (const TKeyValue& v : kKeys) Setting.*v.Field = Store.ReadInteger(Section, v.Name, v.Default);
}

void WriteSettings(TSettingsStore& Store, const TVetraSetting& Setting, const std::string& Section) {
    Store.WriteString(Section, "SettingName", Setting.SettingName);
    Store.WriteInteger(Section, "TabIndex", Setting.TabIndex);
    for (const TSwitchValue& v : kSwitches) Store.WriteString(Section, v.Name, Setting.*v.Field ? "1" : "0");
    for (const TTextValue& v : kTexts) Store.WriteString(Section, v.Name, Setting.*v.Field);
    for (const TKeyValue& v : kKeys) Store.WriteInteger(Section, v.Name, Setting.*v.Field);
}

void LoadSettings(TSettingsStore& Store, TVetraSetting& Setting, const std::string& Section) {
    TStoreSession session(Store);
    ReadSettings(Store, Setting, Section);
}

void StoreSettings(TSettingsStore& Store, const TVetraSetting& Setting, const std::string& Section) {
    TStoreSession session(Store);
    WriteSettings(Store, Setting, Section);
}

}  // namespace sorvane
