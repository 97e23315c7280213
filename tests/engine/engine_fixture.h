#pragma once
// Documents for the engine's tests: plug-in files built from a short list of
// notes, loaded as the host hands them over, with an engine attached.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/document_fixture.h"
#include "document/notes.h"
#include "engine/engine.h"

namespace sorvane::testing {

// One note section. Pre and Overlap (ms) are written after Lyric and
// NoteNum, so the (absent) voicebank does not overwrite them.
struct TNoteSection {
    std::string Lyric = "あ";
    int NoteNum = 60;
    double Length = 480;  // ticks
    double Pre = 0;
    double Overlap = 0;
    std::string Extra;  // further lines, CR LF separated, e.g. "Envelope=..." or "Tempo=90"
};

inline TNoteSection Rest(double Length) { return TNoteSection{"R", 60, Length, 0, 0, ""}; }

// A sung note given in ms at the files' tempo 120 (480 ticks = 500 ms).
inline TNoteSection SungMs(int NoteNum, double LengthMs = 500, double Pre = 0) {
    return TNoteSection{"あ", NoteNum, LengthMs * 120 / 125, Pre, 0, ""};
}

// Up to six decimals without trailing zeros; a negative zero is written 0.
inline std::string FormatNumber(double Value) {
    std::string Text = std::to_string(Value + 0.0);
    while (Text.back() == '0') Text.pop_back();
    if (Text.back() == '.') Text.pop_back();
    return Text;
}

inline void AppendSection(std::string& Out, const std::string& Name, const TNoteSection& Note) {
    Out += "[#" + Name + "]\r\n";
    Out += "Length=" + FormatNumber(Note.Length) + "\r\n";
    Out += "Lyric=" + Note.Lyric + "\r\n";
    Out += "NoteNum=" + std::to_string(Note.NoteNum) + "\r\n";
    Out += "PreUtterance=" + FormatNumber(Note.Pre) + "\r\n";
    Out += "VoiceOverlap=" + FormatNumber(Note.Overlap) + "\r\n";
    if (!Note.Extra.empty()) Out += Note.Extra + "\r\n";
}

// Selected notes #0000, #0001, ...; optional context notes around them.
inline std::string PluginFile(const std::vector<TNoteSection>& Notes, const TNoteSection* Prev = nullptr,
                              const TNoteSection* Next = nullptr, double Tempo = 120) {
    std::string Out = "[#SETTING]\r\nTempo=" + FormatNumber(Tempo) + "\r\n";
    if (Prev) AppendSection(Out, "PREV", *Prev);
    for (std::size_t I = 0; I < Notes.size(); ++I) {
        std::string Name = std::to_string(I);
        Name.insert(0, Name.size() < 4 ? 4 - Name.size() : 0, '0');
        AppendSection(Out, Name, Notes[I]);
    }
    if (Next) AppendSection(Out, "NEXT", *Next);
    return Out;
}

// A note of 480 ticks (500 ms) whose points 1, 2, 5 lie 10, 20, 30 ms after
// the start of its sound and 3, 4 20 and 10 ms before the envelope's end,
// all at 100 %.
inline TNoteSection Marked(int NoteNum = 60, const char* Lyric = "あ", double Pre = 0, double Length = 480) {
    return TNoteSection{Lyric, NoteNum, Length, Pre, 0, "Envelope=10,10,10,100,100,100,100,%,10,10,100"};
}

using TVolumes = std::array<int, 5>;  // points 1..5, percent

inline TVolumes VolumesOf(const TUtauNote& Note) {
    TVolumes V{};
    for (int Point = 1; Point <= 5; ++Point) V[Point - 1] = Note.Envelope[Point].Volume;
    return V;
}

// A loaded document and an engine working on it.
struct TEngineDoc {
    explicit TEngineDoc(const std::string& Bytes) : Doc(Bytes) { Engine.Notes = Doc.Notes.get(); }
    explicit TEngineDoc(const std::vector<TNoteSection>& Notes, const TNoteSection* Prev = nullptr,
                        const TNoteSection* Next = nullptr)
        : TEngineDoc(PluginFile(Notes, Prev, Next)) {}

    TUtauNote& Note(int Index) { return *Doc.Notes->GetNote(Index); }
    // Point k of note Index on the StartMs scale, ms.
    double PointMs(int Index, int Point) {
        TUtauNote& N = Note(Index);
        return N.StartMs - N.GetPreUtterance() + N.Envelope[Point].Time;
    }
    std::string Saved() { return Doc.Saved(); }

    TLoadedDocument Doc;
    TUtauVetra Engine;
};

// The OK run with every box checked, in the run driver's order.
inline void RunAllPasses(TUtauVetra& Engine) {
    const TUtauVetra::TRun Run = Engine.BeginRun();
    Engine.AnalyzePhrases();
    Engine.BuildPitchCurves();
    Engine.InitEnvelopes();
    Engine.SwellLongNotes();
    Engine.ApplyVowelVolume();
    Engine.ApplyPitchVolume();
    Engine.ApplyPhraseVolume();
    Engine.ApplyNeighbourDiff();
    Engine.ApplyEvenRepeats();
}

}  // namespace sorvane::testing
