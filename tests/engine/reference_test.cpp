// The engine's indexed lookups against the literal reference: on random
// documents and settings, the saved plug-in file must be the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine_fixture.h"
#include "engine_settings.h"
#include "literal_lookup.h"
#include "random_document.h"
#include "engine/env_range_index.h"
#include "engine/note_pieces.h"
#include "support/task_runners.h"

namespace sorvane {
namespace {

using testing::TEngineDoc;

// Which passes an OK run calls, as the dialog's boxes say.
struct TBoxes {
    bool Pitch, Init, Long, Boin, PitchVol, Phrase, Diff, Guusuu;
};

TBoxes RandomBoxes(std::mt19937& Rng) {
    auto Coin = [&Rng]() { return std::bernoulli_distribution(0.75)(Rng); };
    return TBoxes{Coin(), Coin(), Coin(), Coin(), Coin(), Coin(), Coin(), Coin()};
}

void RunCheckedPasses(TUtauVetra& E, const TBoxes& B) {
    const TUtauVetra::TRun Run = E.BeginRun();
    E.AnalyzePhrases();
    if (B.Pitch) E.BuildPitchCurves();
    if (B.Init) E.InitEnvelopes();
    if (B.Long) E.SwellLongNotes();
    if (B.Boin) E.ApplyVowelVolume();
    if (B.PitchVol) E.ApplyPitchVolume();
    if (B.Phrase) E.ApplyPhraseVolume();
    if (B.Diff) E.ApplyNeighbourDiff();
    if (B.Guusuu) E.ApplyEvenRepeats();
}

TEST(Reference, IndexedRunWritesTheLiteralRunsFile) {
    std::mt19937 Rng(20240611);
    testing::TRandomDocument Maker(Rng);
    for (int Round = 0; Round < 300; ++Round) {
        const std::string File = Maker.Make(std::uniform_int_distribution<int>(1, 80)(Rng));
        const testing::TDialogValues Values = Round == 0 ? testing::TDialogValues{} : testing::RandomDialogValues(Rng);
        const TBoxes Boxes = Round == 0 ? TBoxes{true, true, true, true, true, true, true, true} : RandomBoxes(Rng);
        TEngineDoc Fast(File);
        TEngineDoc Literal(File);
        Literal.Engine.UseLookup(testing::MakeLiteralLookup());
        for (TEngineDoc* D : {&Fast, &Literal}) {
            testing::WriteParameters(D->Engine, Values);
            RunCheckedPasses(D->Engine, Boxes);
        }
        const std::string Expected = Literal.Saved();
        ASSERT_EQ(Fast.Saved(), Expected) << "round " << Round << "\n" << File;
        ASSERT_NE(Expected.find("Envelope="), std::string::npos) << "round " << Round;
    }
}

// Documents whose point times run far out of note order: a note's point 4
// far behind the following notes, or a fade-in reaching far before them.
std::string FarPoints(std::mt19937& Rng) {
    std::vector<testing::TNoteSection> Notes;
    std::uniform_int_distribution<int> Kind(0, 9);
    for (int I = 0; I < 400; ++I) {
        testing::TNoteSection N = testing::SungMs(60 + I % 5, 10, 5);
        if (const int K = Kind(Rng); K == 0)
            N.Extra = "Envelope=0,5,35,0,100,100,0,%,-20000";  // point 4 far later
        else if (K == 1)
            N.Extra = "Envelope=-20000,5,35,0,100,100,0,%,0";  // point 1 far earlier
        Notes.push_back(N);
    }
    return testing::PluginFile(Notes);
}

// Long notes whose swell moves point 4 past the points of the next 200
// short notes, whose sounds start 3 s before their note-ons (an overlap
// just below the pre-utterance keeps it from being shortened) and whose
// fade-outs end early.
std::string SwellPastLaterSounds() {
    testing::TNoteSection Long = testing::SungMs(62, 4000, 30);
    Long.Extra = "Envelope=0,5,35,0,100,100,0,%,2000";
    // The first long note is moved before the index is built; the second
    // one moves a point of a built index.
    std::vector<testing::TNoteSection> Notes{Long, testing::SungMs(64, 200), Long};
    for (int I = 0; I < 300; ++I) {
        testing::TNoteSection N = testing::SungMs(60 + I % 3, 10, 3000);
        N.Overlap = 2999;
        N.Extra = "Envelope=0,5,35,0,100,100,0,%,3005";
        Notes.push_back(N);
    }
    return testing::PluginFile(Notes);
}

TEST(Reference, PointsFarOutOfNoteOrder) {
    std::mt19937 Rng(3);
    std::vector<std::string> Files{SwellPastLaterSounds()};
    for (int I = 0; I < 5; ++I) Files.push_back(FarPoints(Rng));
    for (const std::string& File : Files) {
        TEngineDoc Fast(File);
        TEngineDoc Literal(File);
        Literal.Engine.UseLookup(testing::MakeLiteralLookup());
        for (TEngineDoc* D : {&Fast, &Literal}) {
            D->Engine.LongNoteLength = 1000;
            RunCheckedPasses(D->Engine, TBoxes{false, false, true, true, true, true, true, true});
        }
        ASSERT_EQ(Fast.Saved(), Literal.Saved()) << File.substr(0, 400);
    }
}

TEST(Reference, IndexedPitchIsTheDocumentsPitch) {
    std::mt19937 Rng(7);
    testing::TRandomDocument Maker(Rng);
    for (int Round = 0; Round < 100; ++Round) {
        TEngineDoc D(Maker.Make(std::uniform_int_distribution<int>(1, 60)(Rng)));
        if (Round % 2 == 0) {
            D.Engine.AnalyzePhrases();
            D.Engine.BuildPitchCurves();
        }
        TUtauNotes& Notes = *D.Doc.Notes;
        auto Lookup = MakeIndexedLookup();
        Lookup->Attach(Notes);
        const TUtauNote& Last = *Notes.GetNote(Notes.Count);
        const double EndMs = Last.StartMs + Last.TickToMs(Last.Length) + 500;
        std::uniform_real_distribution<double> Time(-3000, EndMs);
        for (int Probe = 0; Probe < 200; ++Probe) {
            const double T = Time(Rng);
            const double Expected = Notes.GetPitchAt(T);
            ASSERT_EQ(Lookup->PitchAt(T), Expected) << "round " << Round << " at " << T;
            ASSERT_EQ(testing::LiteralPitchAt(Notes, T), Expected) << "round " << Round << " at " << T;
        }
        EXPECT_EQ(Lookup->PitchAt(-1e9), NoPitch);
    }
}

TEST(Reference, ScaleEnvRangeScalesWhatTheLiteralLoopScales) {
    std::mt19937 Rng(11);
    testing::TRandomDocument Maker(Rng);
    for (int Round = 0; Round < 100; ++Round) {
        const std::string File = Maker.Make(std::uniform_int_distribution<int>(1, 60)(Rng));
        TEngineDoc Fast(File);
        TEngineDoc Literal(File);
        Literal.Engine.UseLookup(testing::MakeLiteralLookup());
        std::uniform_real_distribution<double> Time(-2000, 30000);
        std::uniform_real_distribution<double> Factor(-0.5, 2.5);
        for (int Call = 0; Call < 20; ++Call) {
            const double T1 = Time(Rng), T2 = Call % 5 == 0 ? T1 : Time(Rng);
            const double R1 = Factor(Rng), R2 = Factor(Rng);
            Fast.Engine.ScaleEnvRange(T1, T2, R1, R2);
            Literal.Engine.ScaleEnvRange(T1, T2, R1, R2);
        }
        ASSERT_EQ(Fast.Saved(), Literal.Saved()) << "round " << Round << "\n" << File;
    }
}

// Within a run the range index outlives the pass that built it; whatever
// moved the notes since (a pass that moves points without telling the
// lookup, a caller, another document of the same size) must be seen.
TEST(Reference, KeptRangeIndexSeesNotesChangedBetweenPasses) {
    struct TCase {
        const char* Name;
        void (*Change)(TEngineDoc& D, TEngineDoc& Other);
    };
    const TCase Cases[] = {
        {"nothing", [](TEngineDoc&, TEngineDoc&) {}},
        {"a point moved", [](TEngineDoc& D, TEngineDoc&) { D.Note(3).SetEnvPoint(2, kEnvelopeNoChange, 400); }},
        {"a sound start moved", [](TEngineDoc& D, TEngineDoc&) { D.Note(5).StartMs += 700; }},
        {"a point no number", [](TEngineDoc& D, TEngineDoc&) { D.Note(2).Envelope[5].Time = std::nan(""); }},
        {"another document", [](TEngineDoc& D, TEngineDoc& Other) { D.Engine.Notes = Other.Doc.Notes.get(); }},
    };
    std::mt19937 Rng(5);
    testing::TRandomDocument Maker(Rng);
    const std::string File = Maker.Make(12);
    const std::string OtherFile = Maker.Make(12);
    for (const TCase& C : Cases) {
        TEngineDoc Fast(File), Literal(File), FastOther(OtherFile), LiteralOther(OtherFile);
        Literal.Engine.UseLookup(testing::MakeLiteralLookup());
        auto Run = [&](TEngineDoc& D, TEngineDoc& Other) {
            const TUtauVetra::TRun Held = D.Engine.BeginRun();
            D.Engine.ScaleEnvRange(-1000, 4000, 1.5, 0.5);
            C.Change(D, Other);
            D.Engine.ScaleEnvRange(-1000, 4000, 0.7, 1.3);
            D.Engine.ScaleEnvRange(2000, 9000, 1.2, 1.2);
        };
        Run(Fast, FastOther);
        Run(Literal, LiteralOther);
        EXPECT_EQ(Fast.Saved(), Literal.Saved()) << C.Name;
        EXPECT_EQ(FastOther.Saved(), LiteralOther.Saved()) << C.Name;
    }
}

// The passes that run piece by piece on the task threads: the file and the
// working period must not depend on the threads or on the order in which
// the pieces run. Pieces of one note make every note a piece's edge.
TEST(Reference, PiecesInAnyOrderWriteTheSameFile) {
    struct TPieces {
        const char* Name;
        testing::TRunner Runner;
        int NotesPerPiece;
    };
    const TPieces Runners[] = {
        {"reversed", testing::TRunner::Reversed, 1},
        {"reversed, pieces of three", testing::TRunner::Reversed, 3},
        {"threads", testing::TRunner::Threads, 1},
        {"threads, long pieces", testing::TRunner::Threads, 64},
    };
    std::mt19937 Rng(17);
    testing::TRandomDocument Maker(Rng);
    for (int Round = 0; Round < 40; ++Round) {
        const std::string File = Maker.Make(std::uniform_int_distribution<int>(2, 300)(Rng));
        const testing::TDialogValues Values = Round == 0 ? testing::TDialogValues{} : testing::RandomDialogValues(Rng);
        const TBoxes All{true, true, true, true, true, true, true, true};
        TEngineDoc InOrder(File);
        testing::WriteParameters(InOrder.Engine, Values);
        RunCheckedPasses(InOrder.Engine, All);
        for (const TPieces& R : Runners) {
            TEngineDoc D(File);
            D.Engine.NotesPerPiece = R.NotesPerPiece;
            testing::WriteParameters(D.Engine, Values);
            {
                const testing::TScopedRunner Runner(R.Runner);
                RunCheckedPasses(D.Engine, All);
            }
            ASSERT_EQ(D.Engine.WorkCycle, InOrder.Engine.WorkCycle) << R.Name << " round " << Round;
            ASSERT_TRUE(D.Saved() == InOrder.Saved()) << R.Name << " round " << Round;
        }
    }
}

// A note that moves its points after a long search built the tree must be
// found at its new times.
TEST(Reference, MovedNoteIsFoundThroughTheTree) {
    std::vector<testing::TNoteSection> Notes;
    for (int I = 0; I < 100; ++I) {
        testing::TNoteSection N = testing::SungMs(60, 100);
        N.Extra = "Envelope=-20000,5,35,0,100,100,0,%,0";  // point 1 far before every note
        Notes.push_back(N);
    }
    TEngineDoc D(Notes);
    TEnvRangeIndex Index;
    Index.Build(*D.Doc.Notes, kNotesPerPiece);
    Index.Scale(-30000, 30000, 1, 1);  // every note: the tree is built
    const double Far = 90000;
    D.Note(50).SetEnvPoint(2, kEnvelopeNoChange, Far - D.PointMs(50, 0));
    Index.Update(50);
    Index.Scale(Far - 1, Far + 1, 0.5, 0.5);
    EXPECT_EQ(D.Note(50).Envelope[2].Volume, 50);
    EXPECT_EQ(D.Note(49).Envelope[2].Volume, 100);
}

// A piece skips a range only when none of its points can lie in it: a point
// exactly at a range's start (a note's point 4 at the end of its sound, where
// the next note's range begins) is in the range.
TEST(Reference, PieceTakesAPointAtTheStartOfARange) {
    testing::TNoteSection Note = testing::Marked(60);
    Note.Extra = "Envelope=10,10,10,100,100,100,100,%,0,10,100";
    TEngineDoc D({Note, Note, Note});
    D.Engine.NotesPerPiece = 1;
    ASSERT_EQ(D.PointMs(1, 4), D.Note(2).StartMs);
    {
        const testing::TScopedRunner Runner(testing::TRunner::Reversed);
        D.Engine.AnalyzePhrases();
        D.Engine.ApplyEvenRepeats();
    }
    EXPECT_EQ(testing::VolumesOf(D.Note(1)), (testing::TVolumes{100, 100, 100, 70, 100}));
    EXPECT_EQ(testing::VolumesOf(D.Note(2)), (testing::TVolumes{70, 70, 70, 100, 70}));
}

}  // namespace
}  // namespace sorvane
