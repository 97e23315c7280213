/*
 * Moves a settings record between memory and a store section by walking the setting table, so
 * loading, storing, defaults and comparison all cover the same rows. A row's Kind selects the
 * member pointer to go through and the stored form. LoadSettings and StoreSettings wrap the plain
 * read and write walks in a session; the plain ones need a store that is already open.
 */
#include "app/settings.h"

#include <stdexcept>

#include "document/stringtools.h"
#include "app/setting_table.h"

namespace sorvane {

namespace {

// A switch is stored as "1" or "0"; any decimal integer is taken, its lowest
// eight bits deciding, as the store has always been read.
bool ReadSwitch(TSettingsStore& Store, const std::string& Section, const char* Name) {
    // A missing value reads as on, matching the constructor. "256" parses but its low byte is
    // zero, so it means off, while "2" and "-1" mean on.
    const std::string text = Store.ReadString(Section, Name, "1");
    int value = 0;
    if (!TryParseInt(text, value))
        throw std::runtime_error("設定 \"" + Section + "\" の " + Name + " の値 \"" + text +
                                 "\" は整数ではありません (1 でオン、0 でオフ)。");
    return (value & 0xFF) != 0;
}

void ReadValue(TSettingsStore& Store, TVetraSetting& Setting, const std::string& Section, const TSettingInfo& Row) {
    switch (Row.Kind) {
        // The fallback is the section's own name, so a missing section "3" loads with the name
        // "3".
        case TSettingKind::Name: Setting.*Row.Text = Store.ReadString(Section, Row.StoreName, Section); break;
        case TSettingKind::Number: Setting.*Row.Text = Store.ReadString(Section, Row.StoreName, Row.StoredText); break;
        case TSettingKind::Switch: Setting.*Row.Flag = ReadSwitch(Store, Section, Row.StoreName); break;
        case TSettingKind::Page:
        case TSettingKind::Key: Setting.*Row.Index = Store.ReadInteger(Section, Row.StoreName, Row.StoredInteger); break;
    }
}

void WriteValue(TSettingsStore& Store, const TVetraSetting& Setting, const std::string& Section,
                const TSettingInfo& Row) {
    switch (Row.Kind) {
        case TSettingKind::Name:
        case TSettingKind::Number: Store.WriteString(Section, Row.StoreName, Setting.*Row.Text); break;
        case TSettingKind::Switch: Store.WriteString(Section, Row.StoreName, Setting.*Row.Flag ? "1" : "0"); break;
        case TSettingKind::Page:
        case TSettingKind::Key: Store.WriteInteger(Section, Row.StoreName, Setting.*Row.Index); break;
    }
}

}  // namespace

// The stored defaults; the name stays empty until a section names it.
TVetraSetting::TVetraSetting() : TabIndex(0), EnvNoteVol_NoteNum1(0), EnvNoteVol_NoteNum2(0), EnvNoteVol_NoteNum3(0) {
    for (const TSettingInfo& row : SettingTable()) {
        switch (row.Kind) {
            case TSettingKind::Name: break;
            case TSettingKind::Number: this->*row.Text = row.StoredText; break;
            // The bools have no initializer above, so a flag without a row in the table would stay
            // indeterminate.
            case TSettingKind::Switch: this->*row.Flag = true; break;
            case TSettingKind::Page:
            case TSettingKind::Key: this->*row.Index = row.StoredInteger; break;
        }
    }
}

bool operator==(const TVetraSetting& A, const TVetraSetting& B) {
    for (const TSettingInfo& row : SettingTable()) {
        // The first non-null pointer tells the field's type. Numbers compare as text, so "5" and
        // "05" make two records differ.
        const bool same = row.Text    ? A.*row.Text == B.*row.Text
                          : row.Flag  ? A.*row.Flag == B.*row.Flag
                                      : A.*row.Index == B.*row.Index;
        if (!same) return false;
    }
    return true;
}

TVetraSetting DefaultSettings(const std::string& Section) {
    TVetraSetting setting;
    setting.SettingName = Section;
    return setting;
}

void ReadSettings(TSettingsStore& Store, TVetraSetting& Setting, const std::string& Section) {
    for (const TSettingInfo& row : SettingTable()) ReadValue(Store, Setting, Section, row);
}

void WriteSettings(TSettingsStore& Store, const TVetraSetting& Setting, const std::string& Section) {
    for (const TSettingInfo& row : SettingTable()) WriteValue(Store, Setting, Section, row);
}

void LoadSettings(TSettingsStore& Store, TVetraSetting& Setting, const std::string& Section) {
    // When a bad switch text throws below, the session's destructor discards and closes the store
    // while the error passes on.
    TStoreSession session(Store);
    ReadSettings(Store, Setting, Section);
}

void StoreSettings(TSettingsStore& Store, const TVetraSetting& Setting, const std::string& Section) {
    // Closing happens in the destructor and may throw, so a save can still fail after the last
    // value is written.
    TStoreSession session(Store);
    WriteSettings(Store, Setting, Section);
}

}  // namespace sorvane
