/*
 * Checks how lyrics are read: the number of their vowel, their kana without other characters, a
 * leading vowel prefix, and the table that pairs kana with vowel letters. No document is needed,
 * since the lyric functions work on an engine without notes.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace sorvane {
namespace {

// Numbers 1 to 6 stand for a, i, u, e, o and n, and 0 for no vowel. The last kana that has a vowel
// decides: きゃ gives 1 from ゃ, not 2 from き, and あっ falls back to あ because っ has none.
TEST(Lyrics, VowelOf) {
    const TUtauVetra E;
    const struct {
        const char* Lyric;
        int Vowel;
    } Cases[] = {
        {"か", 1}, {"きゃ", 1}, {"かー", 1}, {"あっ", 1}, {"ん", 6}, {"ヴ", 3}, {"ヶ", 1}, {"ヵ", 1},
        {"キ", 2}, {"ぬ", 3}, {"ゑ", 4}, {"を", 5}, {"ゐ", 2}, {"ゎ", 1}, {"ぽ", 5}, {"ン", 6},
        {"a け", 4},    // the vowel prefix and the space are dropped first
        {"かＡ", 1},    // a full-width letter is no kana
        {"し゛", 2},    // marks are kept but have no vowel
        {"っ", 0}, {"ッ", 0}, {"ゔ", 0}, {"ー", 0},
        {"", 0}, {"R", 0}, {"ka", 0}, {"漢", 0},
        {"\xE3\x81", 0},  // a cut-off sequence is no character
        {"か\xE3\x81", 1}, {"\x80き", 2}, {"\xE3く", 0},  // stray bytes around kana
    };
    for (const auto& C : Cases) EXPECT_EQ(E.VowelOf(C.Lyric), C.Vowel) << C.Lyric;
}

TEST(Lyrics, KanaOnlyKeepsKanaAndMarks) {
    const TUtauVetra E;
    EXPECT_EQ(E.KanaOnly("a かＡ゛ー漢ヶ1"), "か゛ーヶ");
    EXPECT_EQ(E.KanaOnly("ka"), "");
    EXPECT_EQ(E.KanaOnly("ぁんァヶ゜"), "ぁんァヶ゜");
}

// A prefix is a lower-case vowel or n followed by a space; nothing has to come after it, as "e "
// shows.
TEST(Lyrics, HasVowelPrefix) {
    const struct {
        const char* Lyric;
        bool Prefixed;
    } Cases[] = {
        {"o あ", true}, {"n ん", true}, {"a か", true}, {"e ", true},
        {"A あ", false}, {"a", false}, {"", false}, {"k か", false}, {"aa", false}, {" a", false},
    };
    for (const auto& C : Cases) EXPECT_EQ(TUtauVetra::HasVowelPrefix(C.Lyric), C.Prefixed) << C.Lyric;
}

// Katakana rows repeat the hiragana order 82 rows later, so ん at 81 matches ン at 163; ヴ, ヵ and ヶ
// follow at the end.
TEST(Lyrics, VowelTableRows) {
    const TUtauVetra E;
    const struct {
        int Row;
        const char* Kana;
        const char* Vowel;
    } Rows[] = {{0, "ぁ", "a"},   {35, "づ", "u"},  {81, "ん", "n"},  {82, "ァ", "a"},
                {163, "ン", "n"}, {164, "ヴ", "u"}, {165, "ヵ", "a"}, {166, "ヶ", "a"}};
    for (const auto& R : Rows) {
        EXPECT_EQ(E.VowelTable[R.Row].Kana, R.Kana) << R.Row;
        EXPECT_EQ(E.VowelTable[R.Row].Vowel, R.Vowel) << R.Row;
    }
    // A kana listed twice could carry two different vowels, so every pair of rows is compared.
    for (std::size_t I = 0; I < E.VowelTable.size(); ++I)
        for (std::size_t J = I + 1; J < E.VowelTable.size(); ++J)
            ASSERT_NE(E.VowelTable[I].Kana, E.VowelTable[J].Kana) << I << " " << J;
}

}  // namespace
}  // namespace sorvane
