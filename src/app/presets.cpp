// The preset row: named settings kept in the sections "1" ... "N" of the
// store, listed in the name box, read, saved, overwritten and deleted.
#include <string>

#include "app/form.h"

namespace sorvane {

namespace {

constexpr const char* kNoName = "プリセット名を入力してください。";
constexpr const char* kNotFound = "プリセットが見つかりません。";
constexpr const char* kDefaultNotOverwritten = "デフォルトは上書できません。";
constexpr const char* kDefaultNotDeleted = "デフォルトは削除できません。";

std::string Quoted(const std::string& Name, const char* Question) { return "\"" + Name + "\" " + Question; }

std::string SectionOf(int N) { return std::to_string(N); }

void Alert(TUiServices& Ui, const char* Message) {
    Ui.Beep();
    Ui.Warn(Message);
}

// The checks of the name box before a command opens the store: a name must
// be given, and the default preset cannot be changed (DefaultRefusal; null
// where reading it is fine).
bool Refused(TUiServices& Ui, const std::string& Name, const char* DefaultRefusal) {
    if (Name.empty()) {
        Alert(Ui, kNoName);
        return true;
    }
    if (DefaultRefusal && Name == kDefaultPresetName) {
        Alert(Ui, DefaultRefusal);
        return true;
    }
    return false;
}

// Removes the list's selected entry, when one is selected.
void RemoveSelected(TControl& Box) {
    if (Box.ItemIndex < 0 || static_cast<std::size_t>(Box.ItemIndex) >= Box.Items.size()) return;
    Box.Items.erase(Box.Items.begin() + Box.ItemIndex);
    Box.ItemIndex = -1;
}

// Where a name stands among the presets 1 ... N of an open store: the first
// section holding it (0 when none) and N + 1.
struct TPresetPlace {
    int Found = 0;
    int End = 1;
};

TPresetPlace FindPlace(TSettingsStore& Store, const std::string& Name) {
    TPresetPlace place;
    TVetraSetting scratch;
    for (; Store.SectionExists(SectionOf(place.End)); ++place.End) {
        if (place.Found) continue;
        ReadSettings(Store, scratch, SectionOf(place.End));
        if (scratch.SettingName == Name) place.Found = place.End;
    }
    return place;
}

// Removes the preset found at Place; those after it move down by one number.
void RemovePreset(TSettingsStore& Store, const TPresetPlace& Place) {
    TVetraSetting moved;
    for (int n = Place.Found + 1; n < Place.End; ++n) {
        ReadSettings(Store, moved, SectionOf(n));
        Store.EraseSection(SectionOf(n - 1));
        WriteSettings(Store, moved, SectionOf(n - 1));
    }
    Store.EraseSection(SectionOf(Place.End - 1));
}

}  // namespace

void TForm1::ListPresets() {
    cb_Preset.Items.clear();
    cb_Preset.ItemIndex = -1;
    cb_Preset.Text.clear();
    TStoreSession session(Store_);
    TVetraSetting scratch;
    for (int n = 0; Store_.SectionExists(SectionOf(n)); ++n) {
        ReadSettings(Store_, scratch, SectionOf(n));
        cb_Preset.Items.push_back(scratch.SettingName);
    }
    Touch(cb_Preset);
}

// The default preset is the factory settings, which section "0" holds after
// every start of the dialog; a run without a window finds them without it.
bool TForm1::FindPreset(const std::string& Name, TVetraSetting& Found) {
    if (Name == kDefaultPresetName) {
        Found = DefaultSettings(kDefaultPresetName);
        return true;
    }
    TStoreSession session(Store_);
    for (int n = 1; Store_.SectionExists(SectionOf(n)); ++n) {
        ReadSettings(Store_, Found, SectionOf(n));
        if (Found.SettingName == Name) return true;
    }
    return false;
}

void TForm1::ReadPreset() {
    const std::string name = cb_Preset.Text;
    if (Refused(Ui_, name, nullptr)) return;
    TVetraSetting found;
    if (!FindPreset(name, found)) {
        Alert(Ui_, kNotFound);
        return;
    }
    Ui_.Beep();
    if (Ui_.AskYesNo(Quoted(name, "を読み込みますか？"))) SettingToForm(found);
}

// A question is asked with the store closed, so that no other program waits
// for the user's answer; the session after it finds the preset afresh, as
// another program may have saved, moved or deleted presets meanwhile. So
// each command's loop runs twice at most: the second time after a Yes.

// A new name becomes section N + 1; an overwritten preset keeps its number,
// takes the dialog's current settings and moves to the end of the list.
void TForm1::SavePreset() {
    const std::string name = cb_Preset.Text;
    if (Refused(Ui_, name, kDefaultNotOverwritten)) return;
    for (bool overwrite = false;; overwrite = true) {
        {
            TStoreSession session(Store_);
            const TPresetPlace place = FindPlace(Store_, name);
            if (!place.Found || overwrite) {
                if (place.Found) Store_.EraseSection(SectionOf(place.Found));
                TVetraSetting setting;
                FormToSetting(setting);
                setting.SettingName = name;
                WriteSettings(Store_, setting, SectionOf(place.Found ? place.Found : place.End));
                break;
            }
        }
        Ui_.Beep();
        if (!Ui_.AskYesNo(Quoted(name, "を上書しますか？"))) return;
        RemoveSelected(cb_Preset);
        cb_Preset.Text = name;
        Touch(cb_Preset);
    }
    cb_Preset.Items.push_back(name);
    Touch(cb_Preset);
}

// The presets after the deleted one move down by one number, so the
// sections stay numbered 1 ... N - 1 without gaps. A name stored twice loses
// only its first preset.
void TForm1::DeletePreset() {
    const std::string name = cb_Preset.Text;
    if (Refused(Ui_, name, kDefaultNotDeleted)) return;
    for (bool confirmed = false;; confirmed = true) {
        {
            TStoreSession session(Store_);
            const TPresetPlace place = FindPlace(Store_, name);
            if (!place.Found) return;  // not stored, or deleted meanwhile
            if (confirmed) {
                RemovePreset(Store_, place);
                return;
            }
        }
        Ui_.Beep();
        if (!Ui_.AskYesNo(Quoted(name, "を削除しますか？"))) return;
        RemoveSelected(cb_Preset);
        Touch(cb_Preset);
    }
}

}  // namespace sorvane
