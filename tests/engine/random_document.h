/*
 * Builds the text of a random plug-in file from a generator the caller owns. Notes are drawn
 * first, each one seeing its predecessor so that pitches can repeat; then some neighbouring pairs
 * are turned into crossfades, and finally context notes and a tempo are added. All draws advance
 * the same generator, so a further call gives a different document, and adding or removing a draw
 * changes everything drawn after it.
 */
#pragma once
// Random plug-in files for comparing the engine with its literal reference:
// rests, runs of one pitch, tempo changes, long pre-utterances that put a
// note's sound before its predecessor's, crossfades, file envelopes with and
// without a fifth point, and pitch-bend curves of up to 50 points.
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace sorvane::testing {

class TRandomDocument {
public:
    // Keeps a reference, so the generator has to outlive this object.
    explicit TRandomDocument(std::mt19937& Rng) : Rng_(Rng) {}

    // Count is the number of selected notes; the optional context notes come on top.
    std::string Make(int Count) {
        std::vector<TNoteSection> Notes;
        // The pointer to the last note is used only while RandomNote runs. The result is returned
        // by value before push_back can move the vector's storage.
        for (int I = 0; I < Count; ++I) Notes.push_back(RandomNote(Notes.empty() ? nullptr : &Notes.back()));
        for (std::size_t I = 1; I < Notes.size(); ++I)
            if (Chance(0.3)) Crossfade(Notes[I - 1], Notes[I]);
        // Both context notes are drawn even when they are left out below.
        const TNoteSection Prev = RandomNote(nullptr);
        const TNoteSection Next = RandomNote(nullptr);
        return PluginFile(Notes, Chance(0.5) ? &Prev : nullptr, Chance(0.5) ? &Next : nullptr,
                          Pick({120.0, 90.0, 150.5, 200.0}));
    }

private:
    bool Chance(double P) { return std::bernoulli_distribution(P)(Rng_); }
    int In(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Rng_); }
    double Real(double Low, double High) { return std::uniform_real_distribution<double>(Low, High)(Rng_); }
    template <class T>
    T Pick(std::initializer_list<T> Items) {
        return *(Items.begin() + In(0, static_cast<int>(Items.size()) - 1));
    }

    TNoteSection RandomNote(const TNoteSection* Before) {
        TNoteSection N;
        N.Lyric = Chance(0.2) ? Pick({"R", "r"})
                              : Pick({"あ", "か", "きゃ", "ん", "a け", "o う", "ka", "ヴ", "そー", "えっ", "R2"});
        // Copying the previous number makes runs of one pitch likely; independent draws from 51
        // values would seldom repeat.
        N.NoteNum = (Before && Chance(0.35)) ? Before->NoteNum : In(40, 90);
        N.Length = Chance(0.7) ? Pick({30.0, 60.0, 120.0, 240.0, 480.0, 960.0, 1920.0}) : Real(1, 2500);
        N.Pre = Chance(0.1) ? Real(300, 1500) : Real(0, 150);
        N.Overlap = Chance(0.1) ? Real(-30, 0) : Real(0, 80);
        std::vector<std::string> Lines;
        if (Chance(0.1)) Lines.push_back("Tempo=" + FormatNumber(Real(60, 240)));
        if (Chance(0.1)) Lines.push_back("Velocity=" + std::to_string(In(0, 200)));
        if (Chance(0.2)) Lines.push_back("Intensity=" + std::to_string(In(0, 200)));
        if (Chance(0.7)) Lines.push_back(RandomEnvelope());
        if (Chance(0.4)) AddCurve(Lines);
        // The separator goes before each line but the first, so Extra neither starts nor ends with
        // a line break.
        for (const std::string& L : Lines) N.Extra += (N.Extra.empty() ? "" : "\r\n") + L;
        return N;
    }

    std::string RandomEnvelope() {
        std::string E = "Envelope=";
        for (int I = 0; I < 3; ++I) E += FormatNumber(Real(0, 120)) + ",";
        for (int I = 0; I < 4; ++I) E += std::to_string(In(0, 200)) + ",";
        E += "%," + FormatNumber(Real(0, 120));
        // Point 5 needs both its width and its volume, so the two are added together or not at
        // all.
        if (Chance(0.5)) E += "," + FormatNumber(Real(0, 60)) + "," + std::to_string(In(0, 200));
        return E;
    }

    void AddCurve(std::vector<std::string>& Lines) {
        const int Points = In(2, 50);
        std::string PBW = "PBW=", PBY = "PBY=", PBM = "PBM=";
        // Starts at 1 because PBS gives the first point. A curve of 3 points thus has two entries
        // in each of the other lists, and an empty PBM entry still keeps its place.
        for (int I = 1; I < Points; ++I) {
            const char* Sep = I > 1 ? "," : "";
            PBW += Sep + FormatNumber(Real(0, 120));
            PBY += Sep + FormatNumber(Real(-100, 100));
            PBM += Sep + std::string(Pick({"", "s", "r", "j"}));
        }
        Lines.push_back("PBS=" + FormatNumber(Real(-200, 50)) + ";" + FormatNumber(Real(-50, 50)));
        Lines.push_back(PBW);
        Lines.push_back(PBY);
        Lines.push_back(PBM);
    }

    // The second note's fade-in and the first's fade-out match the second
    // note's overlap.
    static void Crossfade(TNoteSection& First, TNoteSection& Second) {
        const std::string Overlap = FormatNumber(Second.Overlap < 0 ? 0 : Second.Overlap);
        // Reads the formatted text back, so that the overlap equals the number written into both
        // envelopes even after rounding. A negative overlap has become 0 by then.
        Second.Overlap = std::stod(Overlap);
        // Appended after the lines already there, so a note can carry more than one Envelope line,
        // for instance when it crossfades on both sides.
        First.Extra += std::string(First.Extra.empty() ? "" : "\r\n") + "Envelope=0,5,35,0,100,100,0,%," + Overlap;
        Second.Extra += std::string(Second.Extra.empty() ? "" : "\r\n") + "Envelope=" + Overlap +
                        ",5,35,0,100,100,0,%,0";
    }

    std::mt19937& Rng_;
};

}  // namespace sorvane::testing
