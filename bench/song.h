#pragma once
// Generated selections for the benchmarks, shaped like real songs.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"

namespace sorvane::bench {

// A song-like selection: phrases of sung notes of an eighth to a half note,
// stepping or repeating pitches, short and long rests, consonants of 20 to
// 120 ms, some crossfades and some hand-drawn pitch bends.
inline std::string Song(int Count, unsigned Seed) {
    std::mt19937 Rng(Seed);
    auto In = [&Rng](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Rng); };
    const char* const Lyrics[] = {"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "ん", "a い", "きゃ", "とー"};
    std::vector<sorvane::testing::TNoteSection> Notes;
    int Pitch = 64;
    for (int I = 0; I < Count; ++I) {
        sorvane::testing::TNoteSection N;
        if (In(0, 9) == 0) {
            N = sorvane::testing::Rest(In(0, 1) ? 120 : 480);
        } else {
            if (In(0, 2) != 0) Pitch = std::max(48, std::min(84, Pitch + In(-4, 4)));
            const double LengthTicks = 120 * In(1, 4);
            const double PreMs = In(20, 120);
            const double OverlapMs = In(5, 40);
            N = sorvane::testing::TNoteSection{Lyrics[In(0, 13)], Pitch, LengthTicks, PreMs, OverlapMs, ""};
            if (In(0, 9) == 0) N.Extra = "PBS=-30;0\r\nPBW=40,80\r\nPBY=-20,5\r\nPBM=,s";
        }
        Notes.push_back(N);
    }
    return sorvane::testing::PluginFile(Notes);
}

}  // namespace sorvane::bench
