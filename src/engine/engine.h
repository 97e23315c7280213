#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/note_lookup.h"

namespace sorvane {

// One row of the kana-to-vowel table: one kana (UTF-8) and its vowel letter.
struct TBoin {
    std::string Kana;
    std::string Vowel;  // "a", "i", "u", "e", "o" or "n"
};

// One point of the pitch-to-volume curve.
struct TNoteVolPoint {
    int Key;       // cents on the NoteNum x 100 scale
    double Ratio;  // volume ratio at that pitch
};

// The tuning engine: its parameters, the vowel table and the passes that
// rewrite the selected notes' pitch-bend curves and envelope volumes.
// Every pass works on Notes->GetNote(1 .. Count) only and returns at once
// when Notes is null or holds no selected note. Times are ms on the StartMs
// scale, pitches cents, envelope volumes whole percent.
class TUtauVetra {
public:
    TUtauVetra();
    ~TUtauVetra();
    TUtauVetra(const TUtauVetra&) = delete;
    TUtauVetra& operator=(const TUtauVetra&) = delete;

    // The document whose selected notes the passes rewrite; not owned.
    TUtauNotes* Notes = nullptr;

    std::array<TBoin, 167> VowelTable;

    double PhraseSpace;      // ticks: total rest from which a rest separates phrases
    double PhrasePow;        // cents: phrase-start accent depth
    double PhraseLen;        // ms: phrase-start accent length
    double PitchCenter;      // ratio -1..1: centre of the steady wobble
    double PrepLen;          // ms: width of the preparation before a step
    double PrepPowUp;        // cents: preparation depth before a rise
    double PrepPowDown;      // cents: preparation depth before a fall
    double NoteLen;          // ms: width of the accent on odd repeats
    double YuriPow;          // cents: initial wobble depth
    double YuriCycle;        // ms: initial wobble period
    double GensuiPow;        // ratio: wobble depth factor per half period
    double GensuiCycle;      // ratio: wobble frequency factor per half period
    double NotePow;          // cents: accent depth on odd repeats
    double OverPowUp;        // cents: overshoot after a rise
    double OverPowDown;      // cents: overshoot after a fall
    double NomalPow;         // cents: steady wobble depth
    double NomalCycle;       // ms: steady wobble period
    double OnkaiLenUp;       // ms: width of a rising transition
    double OnkaiStartUp;     // ms: start of a rising transition, from the boundary
    double OnkaiLenDown;     // ms: width of a falling transition
    double OnkaiStartDown;   // ms: start of a falling transition, from the boundary
    double EnvAttackBand;    // ms: width of the attack
    double EnvAttackVol;     // ratio: attack peak volume
    double EnvAttackStart;   // ms: attack peak relative to the note-on
    std::array<TNoteVolPoint, 5> EnvNoteVol;  // pitch -> volume ratio
    double EnvNumDiffVol;    // ratio: adjustment by the pitch difference to the neighbours
    double EnvGuusuuVol;     // ratio: volume of even repeats of a pitch
    double LongNoteLength;   // ticks: length from which a note is long
    double EnvLongVol;       // ratio: peak of the long-note swell
    double EnvLongPreVol;    // ratio: the swell's level at both ends
    double EnvPhraseMaxVol;  // ratio: phrase arch at the centre
    double EnvPhraseMinVol;  // ratio: phrase arch at both ends
    double EnvPhraseHeadVol; // ratio relative to EnvPhraseMinVol: phrase's first note-on
    double EnvPhraseFootVol; // ratio relative to EnvPhraseMinVol: end of the phrase's last note
    std::array<double, 7> EnvBoinVol;  // volume ratio by vowel index 0..6
    double WorkCycle;        // ms: working wobble period of BuildPitchCurves

    // Loops over the notes whose steps are independent run on the task
    // threads in pieces of at least this many notes (kNotesPerPiece).
    int NotesPerPiece;

    // "C4" -> 60; 0 for a name shorter than two characters.
    static int NoteNameToNum(const std::string& Name);
    // Multiplies the volume of every selected note's envelope points 1..5
    // whose time t satisfies T1 <= t < T2 by the factor R1 at T1 rising
    // linearly to R2 at T2; the result is rounded and clamped to 0..65535.
    void ScaleEnvRange(double T1, double T2, double R1, double R2);

    // The text's kana (U+3041..U+3093, U+30A1..U+30F6) and the marks
    // U+30FC, U+309B, U+309C; everything else dropped.
    std::string KanaOnly(std::string_view Text) const;
    // 1 a, 2 i, 3 u, 4 e, 5 o, 6 n from the last kana with a vowel; 0 for none.
    int VowelOf(std::string_view Lyric) const;
    // True when the lyric starts with a lower-case vowel letter or n and a space.
    static bool HasVowelPrefix(std::string_view Lyric);

    void AnalyzePhrases();
    void PlanPitchSegments();
    void BuildPitchCurves();
    void InitEnvelopes();
    void SwellLongNotes();
    void ApplyVowelVolume();
    void ApplyPitchVolume();
    void ApplyPhraseVolume();
    void ApplyNeighbourDiff();
    void ApplyEvenRepeats();

    // Replaces how the passes look across notes (pitch at a time, scaling
    // over a range); the tests install the literal reference here.
    void UseLookup(std::unique_ptr<TNoteLookup> Lookup);

    // The passes of one OK run, from BeginRun until the run object goes:
    // what a pass's lookup built (and its room) stays for the next pass,
    // which checks it against the notes before it trusts it, and goes when
    // the run ends, before the song is written. Outside a run every pass
    // lets it go when it ends.
    class TRun {
    public:
        explicit TRun(TUtauVetra& Engine) : Engine_(Engine) { ++Engine_.Runs_; }
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;
        ~TRun() {
            if (--Engine_.Runs_ == 0) Engine_.ReleaseRoom();
        }

    private:
        TUtauVetra& Engine_;
    };
    TRun BeginRun() { return TRun(*this); }

private:
    // A pass's hold on the lookup and the steps' room: outside a run, what
    // the pass built goes when it ends, so nothing of it stays beside the
    // notes while the song is written.
    class TPass {
    public:
        explicit TPass(TUtauVetra* Engine) : Engine_(Engine) {}
        TPass(const TPass&) = delete;
        TPass& operator=(const TPass&) = delete;
        ~TPass() {
            if (Engine_ && Engine_->Runs_ == 0) Engine_->ReleaseRoom();
        }
        // False when there is no selected note.
        explicit operator bool() const { return Engine_ != nullptr; }

    private:
        TUtauVetra* Engine_;
    };

    // Attaches the lookup to the notes as they are when the pass starts.
    TPass BeginPass();
    // ScaleEnvRange's rules inside a pass whose lookup is attached.
    void ScaleInPass(double T1, double T2, double R1, double R2);
    // A scaling pass in two halves: the steps of every selected note worked
    // out on the task threads, Fill(Note, Index, Block) adding note Index's
    // steps to its piece's block; then all of them run in order (RunSteps).
    // Defined in scale_steps.h.
    template <class TFill>
    void CollectSteps(TFill Fill);
    void RunSteps();
    void ReleaseRoom() noexcept;

    // Fills VowelTable and the code-point index that VowelOf reads.
    void BuildVowelTable();

    // Vowel index by code point - KanaFirst for the table's kana, 0 where
    // the table has no row; built once from VowelTable.
    static constexpr char32_t KanaFirst = 0x3041;
    static constexpr char32_t KanaLast = 0x30F6;
    std::array<signed char, KanaLast - KanaFirst + 1> VowelByCode_{};

    std::unique_ptr<TNoteLookup> Lookup_;
    int Runs_ = 0;  // runs begun and not ended
    // The steps of the pass at hand, piece by piece; the room stays for the
    // run like the lookup's.
    std::vector<TStepBlock> Blocks_;
};

}  // namespace sorvane
