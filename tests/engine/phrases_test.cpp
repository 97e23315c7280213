/*
 * Checks how the analysis splits notes into phrases and into runs of equal pitch. Each test runs
 * AnalyzePhrases and turns the fields it leaves on a note into one line of text, so a failure
 * shows the whole annotation at once. Times count from the first selected note, and at the tempo
 * in use 480 ticks last 500 ms.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace sorvane {
namespace {

using testing::Rest;
using testing::TEngineDoc;
using testing::TNoteSection;

TNoteSection Sung(int NoteNum, double Length = 480, const char* Lyric = "あ") {
    return TNoteSection{Lyric, NoteNum, Length, 0, 0, ""};
}

// What the analysis leaves on one selected note, written compactly:
// kind, O/E (odd or even in its run), H/- (head), T/- (tail), the index of
// PhrasePrevNote (0 for none), PhraseStartTime and PhraseEndTime in ms.
std::string Annotation(TEngineDoc& D, int Index) {
    const TUtauNote& N = D.Note(Index);
    // Turns the pointer into an index by comparing addresses. Only the selected notes are
    // searched, so a pointer to a context note would also show as 0.
    int Prev = 0;
    for (int I = 1; I <= D.Doc.Notes->Count; ++I)
        if (N.PhrasePrevNote == &D.Note(I)) Prev = I;
    return std::to_string(N.LyricKind) + (N.OddInRun ? " O" : " E") + (N.PhraseHead ? " H" : " -") +
           (N.PhraseTail ? " T " : " - ") + std::to_string(Prev) + " " +
           testing::FormatNumber(N.PhraseStartTime) + " " + testing::FormatNumber(N.PhraseEndTime);
}

// The gap test is inclusive: rests of 200 + 200 ticks split phrases at a PhraseSpace of 400 but
// not at 401. A phrase's end includes a short trailing rest, 500 + 104.17 = 604.17 ms. Only plain
// "R" or "r" is a rest; a full-width letter or a trailing space makes the lyric sung.
TEST(AnalyzePhrases, AnnotatesNotes) {
    const struct {
        const char* Name;
        std::vector<TNoteSection> Notes;
        double PhraseSpace;
        std::vector<std::string> Expected;  // per selected note
    } Cases[] = {
        {"one sung note", {Sung(60)}, 400, {"1 O H T 0 0 500"}},
        {"runs of equal pitch",
         {Sung(60), Sung(60), Sung(60), Sung(62), Sung(62)},
         400,
         {"1 O H - 0 0 2500", "1 E - - 1 0 2500", "1 O - - 2 0 2500", "1 O - - 3 0 2500",
          "1 E - T 4 0 2500"}},
        {"a rest starts a new run", {Sung(60), Rest(100), Sung(60)}, 400,
         // rests keep every field but the kind at the note's initial values
         {"1 O H - 0 0 1104.166667", "0 O H T 0 0 0", "1 O - T 1 0 1104.166667"}},
        {"rests adding up to the gap separate phrases", {Sung(60), Rest(200), Rest(200), Sung(62)}, 400,
         {"1 O H T 0 0 500", "0 O H T 0 0 0", "0 O H T 0 0 0", "1 O H T 0 916.666667 1416.666667"}},
        {"rests below the gap stay inside", {Sung(60), Rest(200), Rest(200), Sung(62)}, 401,
         {"1 O H - 0 0 1416.666667", "0 O H T 0 0 0", "0 O H T 0 0 0", "1 O - T 1 0 1416.666667"}},
        {"a short leading rest: no head, no previous sung note", {Rest(100), Sung(60)}, 400,
         {"0 O H T 0 0 0", "1 O - T 0 0 604.166667"}},
        {"a short trailing rest belongs to the phrase", {Sung(60), Rest(100)}, 400,
         {"1 O H - 0 0 604.166667", "0 O H T 0 0 0"}},
        {"rests only", {Rest(480), Rest(480)}, 400, {"0 O H T 0 0 0", "0 O H T 0 0 0"}},
        {"lyric kinds",
         {Sung(60, 480, "r"), Sung(62, 480, "Ｒ"), Sung(64, 480, "R "), Sung(65, 480, "a か"),
          Sung(67, 480, "ka")},
         400,
         {"0 O H T 0 0 0", "1 O H - 0 500 2500", "1 O - - 2 500 2500", "2 O - - 3 500 2500",
          "1 O - T 4 500 2500"}},
    };
    for (const auto& C : Cases) {
        TEngineDoc D(C.Notes);
        // The gap is in ticks and has to be set before the analysis reads it.
        D.Engine.PhraseSpace = C.PhraseSpace;
        D.Engine.AnalyzePhrases();
        // Notes count from 1 and the strings from 0; a row needs one string per selected note,
        // rests included.
        for (int I = 1; I <= D.Doc.Notes->Count; ++I)
            EXPECT_EQ(Annotation(D, I), C.Expected[I - 1]) << C.Name << ", note " << I;
    }
}

TEST(AnalyzePhrases, ContextNotesStayUnannotatedAndStartRuns) {
    const TNoteSection Prev = Sung(60);
    const TNoteSection Next = Sung(60);
    // Both context notes are sung at the same pitch as the selection. Note 1 is still odd and a
    // head, and note 2 is still a tail, so neither neighbour extends the run or the phrase.
    TEngineDoc D({Sung(60), Sung(60)}, &Prev, &Next);
    D.Engine.AnalyzePhrases();
    EXPECT_EQ(Annotation(D, 1), "1 O H - 0 0 1000");  // #PREV counts as a rest for the run
    EXPECT_EQ(Annotation(D, 2), "1 E - T 1 0 1000");
    // A sung あ would be kind 1, so 0 shows that the context notes were passed over. Index 3 is the
    // note after the two selected ones.
    EXPECT_EQ(D.Doc.Notes->GetNote(0)->LyricKind, 0);
    EXPECT_EQ(D.Doc.Notes->GetNote(3)->LyricKind, 0);
}

}  // namespace
}  // namespace sorvane
