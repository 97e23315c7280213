// The lyric functions: which characters of a lyric are kana, and which
// vowel a lyric is sung on (its last kana that has a vowel).
#include <string>

#include "engine/engine.h"

namespace sorvane {
namespace {

constexpr char32_t HiraganaFirst = 0x3041;  // ぁ
constexpr char32_t HiraganaLast = 0x3093;   // ん
constexpr char32_t KatakanaFirst = 0x30A1;  // ァ
constexpr char32_t KatakanaLast = 0x30F6;   // ヶ
constexpr char32_t LongMark = 0x30FC;       // ー
constexpr char32_t VoicedMark = 0x309B;     // ゛
constexpr char32_t SemiVoicedMark = 0x309C; // ゜

// The vowel of every code point from ぁ to ん (and, shifted by 0x60, from
// ァ to ン); '-' for the small っ, which has no row.
constexpr char KanaVowels[] =
    "aaiiuueeoo"        // ぁ..お
    "aaiiuueeoo"        // か..ご
    "aaiiuueeoo"        // さ..ぞ
    "aaii-uueeoo"       // た..ど
    "aiueo"             // な..の
    "aaaiiiuuueeeooo"   // は..ぽ
    "aiueo"             // ま..も
    "aauuoo"            // ゃ..よ
    "aiueo"             // ら..ろ
    "aaieo"             // ゎ..を
    "n";                // ん
static_assert(sizeof(KanaVowels) - 1 == HiraganaLast - HiraganaFirst + 1, "one vowel per kana");

std::string Utf8Of(char32_t Code) {
    std::string Out;
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
    return Out;
}

// The code point of the three-byte sequence at Pos, or 0 when there is none;
// kana and the marks are all three bytes long in UTF-8.
char32_t ThreeByteCodeAt(std::string_view Text, std::size_t Pos) {
    if (Pos + 2 >= Text.size()) return 0;
    const auto B0 = static_cast<unsigned char>(Text[Pos]);
    const auto B1 = static_cast<unsigned char>(Text[Pos + 1]);
    const auto B2 = static_cast<unsigned char>(Text[Pos + 2]);
    if ((B0 & 0xF0) != 0xE0 || (B1 & 0xC0) != 0x80 || (B2 & 0xC0) != 0x80) return 0;
    return (char32_t(B0 & 0x0F) << 12) | (char32_t(B1 & 0x3F) << 6) | char32_t(B2 & 0x3F);
}

// Bytes of the UTF-8 character that starts with Lead; 1 for a stray byte.
std::size_t SequenceLength(unsigned char Lead) {
    if (Lead >= 0xF0 && Lead < 0xF8) return 4;
    if (Lead >= 0xE0) return Lead < 0xF0 ? 3 : 1;
    if (Lead >= 0xC0) return 2;
    return 1;
}

bool IsKept(char32_t Code) {
    return (Code >= HiraganaFirst && Code <= HiraganaLast) ||
           (Code >= KatakanaFirst && Code <= KatakanaLast) || Code == LongMark ||
           Code == VoicedMark || Code == SemiVoicedMark;
}

int VowelIndex(char Letter) {
    switch (Letter) {
        case 'a': return 1;
        case 'i': return 2;
        case 'u': return 3;
        case 'e': return 4;
        case 'o': return 5;
        case 'n': return 6;
        default: return 0;
    }
}

}  // namespace

void TUtauVetra::BuildVowelTable() {
    std::size_t Row = 0;
    for (char32_t Base : {HiraganaFirst, KatakanaFirst}) {
        for (char32_t Offset = 0; Offset <= HiraganaLast - HiraganaFirst; ++Offset) {
            const char Vowel = KanaVowels[Offset];
            if (Vowel == '-') continue;
            VowelTable[Row++] = TBoin{Utf8Of(Base + Offset), std::string(1, Vowel)};
        }
    }
    VowelTable[Row++] = TBoin{Utf8Of(0x30F4), "u"};  // ヴ
    VowelTable[Row++] = TBoin{Utf8Of(0x30F5), "a"};  // ヵ
    VowelTable[Row++] = TBoin{Utf8Of(0x30F6), "a"};  // ヶ

    VowelByCode_.fill(0);
    for (const TBoin& Boin : VowelTable) {
        const char32_t Code = ThreeByteCodeAt(Boin.Kana, 0);
        signed char& Slot = VowelByCode_[Code - KanaFirst];
        // The first row of a kana wins, as in a lookup in row order.
        if (Slot == 0) Slot = static_cast<signed char>(VowelIndex(Boin.Vowel.empty() ? '\0' : Boin.Vowel[0]));
    }
}

namespace {

// Calls Kept(Pos, Code) for every kept character of Text in order.
template <class TKept>
void ForEachKept(std::string_view Text, TKept Kept) {
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        const std::size_t Length = SequenceLength(static_cast<unsigned char>(Text[Pos]));
        if (Length == 3) {
            const char32_t Code = ThreeByteCodeAt(Text, Pos);
            if (IsKept(Code)) Kept(Pos, Code);
        }
        Pos += Length;
    }
}

}  // namespace

std::string TUtauVetra::KanaOnly(std::string_view Text) const {
    std::string Result;
    ForEachKept(Text, [&](std::size_t Pos, char32_t) { Result.append(Text, Pos, 3); });
    return Result;
}

// The last kept character with a vowel, read along the lyric: each vowel
// note asks this, and a copy of the kana would cost more than the search.
int TUtauVetra::VowelOf(std::string_view Lyric) const {
    int Vowel = 0;
    ForEachKept(Lyric, [&](std::size_t, char32_t Code) {
        if (Code < KanaFirst || Code > KanaLast) return;
        if (const int V = VowelByCode_[Code - KanaFirst]; V != 0) Vowel = V;
    });
    return Vowel;
}

bool TUtauVetra::HasVowelPrefix(std::string_view Lyric) {
    if (Lyric.size() < 2 || Lyric[1] != ' ') return false;
    return VowelIndex(Lyric[0]) != 0;
}

}  // namespace sorvane
