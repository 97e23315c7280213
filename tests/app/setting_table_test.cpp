#include "app/setting_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/form_fixture.h"
#include "engine/engine.h"

namespace sorvane {
namespace {

using testing::TFormFixture;

TControlKind KindShowing(TSettingKind Kind) {
    switch (Kind) {
        case TSettingKind::Name: return TControlKind::PresetCombo;
        case TSettingKind::Page: return TControlKind::PageControl;
        case TSettingKind::Switch: return TControlKind::CheckBox;
        case TSettingKind::Number: return TControlKind::Edit;
        case TSettingKind::Key: return TControlKind::KeyList;
    }
    return TControlKind::Label;
}

// A row that names a control the form lacks, or of the wrong kind, or a
// box switched by something that is no check box, would show up only when
// the dialog is used.
TEST(SettingTableTest, EveryRowIsShownByAControlOfItsKindAndEveryValueControlHasARow) {
    TFormFixture f;
    for (const TSettingInfo& row : SettingTable()) {
        SCOPED_TRACE(row.StoreName);
        ASSERT_GE(f.Index(row.Control), 0) << row.Control;
        const TControl& c = f.Form.Control(row.Control);
        EXPECT_EQ(c.Kind, KindShowing(row.Kind));
        if (*row.Switch) {
            ASSERT_NE(FindSettingOfControl(row.Switch), nullptr);
            EXPECT_EQ(FindSettingOfControl(row.Switch)->Kind, TSettingKind::Switch);
        }
        if (row.Kind == TSettingKind::Number) {
            EXPECT_NE(row.Range, TRangeRule::None);
            EXPECT_NE(row.Engine.Scale, TEngineScale::None) << "every number reaches the engine";
        }
    }
    for (const TControl& c : f.Form.Controls()) {
        if (c.Kind == TControlKind::Edit || c.Kind == TControlKind::KeyList || c.Kind == TControlKind::CheckBox) {
            EXPECT_NE(FindSettingOfControl(c.Name), nullptr) << c.Name << " holds no setting";
        }
    }
}

// Two rows on one store value, field, control or engine slot would let one
// setting overwrite another.
// Where a row's value lives in the engine.
const void* EngineSlot(TUtauVetra& E, const TSettingInfo& Row) {
    const TEngineUse& use = Row.Engine;
    if (use.Field) return &(E.*use.Field);
    if (use.Vowel) return &E.EnvBoinVol[static_cast<std::size_t>(use.Vowel)];
    TNoteVolPoint& point = E.EnvNoteVol[static_cast<std::size_t>(use.PitchPoint)];
    if (Row.Kind == TSettingKind::Key) return &point.Key;
    return &point.Ratio;
}

// Two rows on one store value, field, control or engine slot would let one
// setting overwrite another.
TEST(SettingTableTest, NoTwoRowsShareAStoreValueAFieldAControlOrAnEngineSlot) {
    std::set<std::string> names, controls;
    std::set<const void*> fields, slots;
    TVetraSetting record;
    TUtauVetra engine;
    for (const TSettingInfo& row : SettingTable()) {
        SCOPED_TRACE(row.StoreName);
        EXPECT_TRUE(names.insert(row.StoreName).second);
        EXPECT_TRUE(controls.insert(row.Control).second);
        ASSERT_EQ((row.Text != nullptr) + (row.Flag != nullptr) + (row.Index != nullptr), 1);
        const void* field = row.Text ? static_cast<const void*>(&(record.*row.Text))
                            : row.Flag ? static_cast<const void*>(&(record.*row.Flag))
                                       : static_cast<const void*>(&(record.*row.Index));
        EXPECT_TRUE(fields.insert(field).second);
        if (row.Engine.Scale != TEngineScale::None) {
            EXPECT_TRUE(slots.insert(EngineSlot(engine, row)).second);
        }
    }
}

TEST(SettingTableTest, EngineValuesScaleAsTheirRowSays) {
    const TSettingInfo& phraseHead = *FindSetting("EnvPhraseHeadVol");
    struct Case {
        const char* Store;
        int Number;
        double Expected;
    } cases[] = {
        {"PhrasePow", -200, -200},   // cents as they stand
        {"EnvGuusuuVol", 80, 0.8},   // percent to ratio
        {"PitchCenter", -100, -1.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(EngineValue(*FindSetting(c.Store), c.Number, 0.5), c.Expected) << c.Store;
    EXPECT_DOUBLE_EQ(EngineValue(phraseHead, 100, 0.8), 1.0 / 0.8) << "relative to the 両裾 ratio";
    EXPECT_EQ(DialogNumber(*FindSetting("YuriCycle"), "999999", 7), 100000);
    EXPECT_EQ(DialogNumber(*FindSetting("YuriCycle"), "x", 7), 7);
}

}  // namespace
}  // namespace sorvane
