/*
 * Turns whole numbers as a user would enter them into the engine's parameters. A TDialogValues,
 * with its defaults or filled by RandomDialogValues, goes to WriteParameters, which scales
 * hundredths to factors, turns key names into pitch keys and neutralises the pitch groups that are
 * switched off. The parameters have to be written before the passes run. Random settings depend
 * only on the generator's state, so a seed repeats them with the same standard library, though not
 * necessarily with another one.
 */
#pragma once
// Engine parameters as the run driver writes them from the dialog: the stored
// default settings, and random settings across the dialog's ranges.
#include <random>

#include "engine/engine.h"

namespace sorvane::testing {

// The values as the dialog holds them, whole numbers as entered.
struct TDialogValues {
    int OnkaiLenUp = 80, OnkaiStartUp = -40, OnkaiLenDown = 100, OnkaiStartDown = -100;
    int OverPowUp = 20, OverPowDown = -30, PrepPowUp = -20, PrepPowDown = 0, PrepLen = 80;
    int PhrasePow = -200, PhraseLen = 300, NotePow = -100, NoteLen = 80;
    int YuriPow = 30, YuriCycle = 100, NomalPow = 10, NomalCycle = 250;
    // The first three are hundredths, so a PitchCenter of -100 reaches the engine as -1.0;
    // PhraseSpace is passed on unscaled.
    int GensuiPow = 70, GensuiCycle = 70, PitchCenter = -100, PhraseSpace = 200;
    int AttPower = 110, AttBand = 20;
    int LongLong = 960, LongPre = 70, LongMax = 110;
    int Boin[6] = {100, 70, 75, 70, 90, 50};
    // Bare pointers that own nothing: whatever they point to must outlive this struct and its
    // copies.
    const char* PitchKey[3] = {"C2", "C5", "C6"};
    int PitchVolume[3] = {70, 110, 70};
    int PhraseMin = 80, PhraseMax = 110, PhraseHead = 100, PhraseFoot = 100;
    int Diff = 10, Guusuu = 80;
    bool UsePitOver = true, UsePitPrep = true, UsePitPhrase = true, UsePitNote = true,
         UsePitNomal = true;
};

// Writes every parameter group as an OK run with every box checked does.
inline void WriteParameters(TUtauVetra& E, const TDialogValues& V) {
    // Parameters without a dialog value, such as EnvAttackStart and WorkCycle, are not touched and
    // keep what the engine already had.
    E.PhraseSpace = V.PhraseSpace;
    E.OnkaiLenUp = V.OnkaiLenUp;
    E.OnkaiLenDown = V.OnkaiLenDown;
    E.OnkaiStartUp = V.OnkaiStartUp;
    E.OnkaiStartDown = V.OnkaiStartDown;
    // A group that is off is written as 0 rather than skipped; otherwise built-in values such as
    // the PhrasePow of -300 would stay in force.
    E.OverPowUp = V.UsePitOver ? V.OverPowUp : 0;
    E.OverPowDown = V.UsePitOver ? V.OverPowDown : 0;
    E.PrepLen = V.UsePitPrep ? V.PrepLen : 0;
    E.PrepPowUp = V.UsePitPrep ? V.PrepPowUp : 0;
    E.PrepPowDown = V.UsePitPrep ? V.PrepPowDown : 0;
    E.PhrasePow = V.UsePitPhrase ? V.PhrasePow : 0;
    E.PhraseLen = V.UsePitPhrase ? V.PhraseLen : 0;
    E.NoteLen = V.UsePitNote ? V.NoteLen : 0;
    E.NotePow = V.UsePitNote ? V.NotePow : 0;
    E.PitchCenter = V.UsePitNomal ? V.PitchCenter / 100.0 : 0;
    E.YuriPow = V.UsePitNomal ? V.YuriPow : 0;
    // Both cycles are written even with the group off, where the zero powers neutralise it, so
    // clearing the box does not turn a cycle into 0.
    E.YuriCycle = V.YuriCycle;
    E.GensuiPow = V.UsePitNomal ? V.GensuiPow / 100.0 : 0;
    // The neutral value is 1.0 here, unlike the zeros around it.
    E.GensuiCycle = V.UsePitNomal ? V.GensuiCycle / 100.0 : 1.0;
    E.NomalPow = V.UsePitNomal ? V.NomalPow : 0;
    E.NomalCycle = V.NomalCycle;
    E.EnvAttackVol = V.AttPower / 100.0;
    E.EnvAttackBand = V.AttBand;
    E.LongNoteLength = V.LongLong;
    E.EnvLongPreVol = V.LongPre / 100.0;
    E.EnvLongVol = V.LongMax / 100.0;
    // Shifted by one: slot 0 has no dialog value and keeps its built-in 1.0.
    for (int I = 0; I < 6; ++I) E.EnvBoinVol[I + 1] = V.Boin[I] / 100.0;
    for (int I = 0; I < 3; ++I) {
        E.EnvNoteVol[I + 1].Ratio = V.PitchVolume[I] / 100.0;
        // The name becomes a note number times 100: C5 is 72, so the key is 7200.
        E.EnvNoteVol[I + 1].Key = TUtauVetra::NoteNameToNum(V.PitchKey[I]) * 100;
    }
    E.EnvPhraseMinVol = V.PhraseMin / 100.0;
    E.EnvPhraseMaxVol = V.PhraseMax / 100.0;
    // Head and foot are stored relative to the minimum, so EnvPhraseMinVol must be set first. By
    // default 1.0 / 0.8 gives 1.25.
    E.EnvPhraseHeadVol = V.PhraseHead / 100.0 / E.EnvPhraseMinVol;
    E.EnvPhraseFootVol = V.PhraseFoot / 100.0 / E.EnvPhraseMinVol;
    E.EnvNumDiffVol = V.Diff / 100.0;
    E.EnvGuusuuVol = V.Guusuu / 100.0;
}

// Any values the dialog accepts, with each pitch sub-feature on or off.
inline TDialogValues RandomDialogValues(std::mt19937& Rng) {
    // Both bounds are included. Every call advances the shared generator, so adding or moving a
    // draw changes all later values for a given seed.
    auto In = [&Rng](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Rng); };
    auto Coin = [&Rng]() { return std::bernoulli_distribution(0.8)(Rng); };
    static const char* const Keys[] = {"C1", "G2", "C3", "A3", "C4", "E4", "C5", "F#5", "C6", "B7"};
    TDialogValues V;
    V.OnkaiLenUp = In(0, 1000);
    V.OnkaiStartUp = In(-300, 300);
    V.OnkaiLenDown = In(0, 1000);
    V.OnkaiStartDown = In(-300, 300);
    V.OverPowUp = In(-1000, 1000);
    V.OverPowDown = In(-1000, 1000);
    V.PrepPowUp = In(-1000, 1000);
    // About half the draws are exactly 0, which the wide range alone would give once in 2001;
    // PhrasePow below is 0 about one time in five.
    V.PrepPowDown = In(0, 1) ? 0 : In(-1000, 1000);
    V.PrepLen = In(0, 400);
    V.PhrasePow = In(0, 4) ? In(-1000, 1000) : 0;
    V.PhraseLen = In(0, 1000);
    V.NotePow = In(-1000, 1000);
    V.NoteLen = In(0, 400);
    V.YuriPow = In(0, 1000);
    V.YuriCycle = In(5, 400);
    V.NomalPow = In(0, 100);
    V.NomalCycle = In(5, 1000);
    V.GensuiPow = In(0, 100);
    V.GensuiCycle = In(5, 100);
    V.PitchCenter = In(-100, 100);
    V.PhraseSpace = In(5, 2000);
    V.AttPower = In(0, 200);
    V.AttBand = In(5, 300);
    V.LongLong = In(5, 2000);
    V.LongPre = In(0, 200);
    V.LongMax = In(0, 200);
    for (int& Boin : V.Boin) Boin = In(0, 200);
    for (int I = 0; I < 3; ++I) {
        // The index range must match the ten entries of Keys. Each draw is independent, so the
        // three keys may repeat or descend.
        V.PitchKey[I] = Keys[In(0, 9)];
        V.PitchVolume[I] = In(0, 200);
    }
    // Starts at 1 because WriteParameters divides the head and foot volumes by it.
    V.PhraseMin = In(1, 200);
    V.PhraseMax = In(0, 200);
    V.PhraseHead = In(0, 200);
    V.PhraseFoot = In(0, 200);
    V.Diff = In(-100, 100);
    V.Guusuu = In(0, 200);
    V.UsePitOver = Coin();
    V.UsePitPrep = Coin();
    V.UsePitPhrase = Coin();
    V.UsePitNote = Coin();
    V.UsePitNomal = Coin();
    return V;
}

}  // namespace sorvane::testing
