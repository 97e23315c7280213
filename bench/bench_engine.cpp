// The whole OK run of the tuning engine, all passes with the dialog's default
// settings, on generated selections of 1,000, 10,000 and 100,000 notes.
// Prints milliseconds per size for the engine on the task threads as the
// program runs it, on this thread alone and, up to 10,000 notes, for the
// literal reference that looks at every note on every lookup; then each
// pass's share of the threaded run. Loading and saving the plug-in file are
// not part of the figures; each run starts with cold caches, as after the
// user's pause at the dialog.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "engine/literal_lookup.h"
#include "platform/thread_tasks.h"
#include "song.h"

namespace {

using TClock = std::chrono::steady_clock;

// In the program the user looks at the dialog between loading and OK, so
// the run starts with none of the document in the processor's caches. Every
// timed run starts that way here too: a buffer three times the size of a
// large last-level cache is written over first.
void EvictCaches() {
    static std::vector<char> Buffer(96u << 20);
    for (std::size_t I = 0; I < Buffer.size(); I += 64) Buffer[I] = static_cast<char>(Buffer[I] + 1);
}

double Ms(TClock::time_point From, TClock::time_point To) {
    return std::chrono::duration<double, std::milli>(To - From).count();
}

// The passes of RunAllPasses, each timed.
struct TPassTimes {
    static constexpr int Count = 9;
    double Ms[Count] = {};
};
const char* const PassNames[TPassTimes::Count] = {
    "AnalyzePhrases",   "BuildPitchCurves", "InitEnvelopes",      "SwellLongNotes",  "ApplyVowelVolume",
    "ApplyPitchVolume", "ApplyPhraseVolume", "ApplyNeighbourDiff", "ApplyEvenRepeats"};

double RunMs(const std::string& File, bool Literal, TPassTimes* Times) {
    using sorvane::TUtauVetra;
    sorvane::testing::TEngineDoc D(File);
    if (Literal) D.Engine.UseLookup(sorvane::testing::MakeLiteralLookup());
    sorvane::testing::WriteParameters(D.Engine, sorvane::testing::TDialogValues{});
    void (TUtauVetra::*const Passes[TPassTimes::Count])() = {
        &TUtauVetra::AnalyzePhrases,   &TUtauVetra::BuildPitchCurves,  &TUtauVetra::InitEnvelopes,
        &TUtauVetra::SwellLongNotes,   &TUtauVetra::ApplyVowelVolume,  &TUtauVetra::ApplyPitchVolume,
        &TUtauVetra::ApplyPhraseVolume, &TUtauVetra::ApplyNeighbourDiff, &TUtauVetra::ApplyEvenRepeats};
    EvictCaches();
    const auto Start = TClock::now();
    {
        const TUtauVetra::TRun Run = D.Engine.BeginRun();
        auto Before = Start;
        for (int P = 0; P < TPassTimes::Count; ++P) {
            (D.Engine.*Passes[P])();
            const auto After = TClock::now();
            if (Times) Times->Ms[P] = Ms(Before, After);
            Before = After;
        }
    }
    return Ms(Start, TClock::now());
}

// The fastest of a few runs, each on a freshly loaded document, and the
// passes of that run.
double BestMs(const std::string& File, bool Literal, int Runs, TPassTimes* Times) {
    double Best = 1e300;
    for (int I = 0; I < Runs; ++I) {
        TPassTimes T;
        const double Total = RunMs(File, Literal, &T);
        if (Total >= Best) continue;
        Best = Total;
        if (Times) *Times = T;
    }
    return Best;
}

}  // namespace

// Sizes may be given on the command line instead of the three standard ones.
int main(int argc, char** argv) {
    std::vector<int> Sizes{1000, 10000, 100000};
    if (argc > 1) Sizes.clear();
    for (int I = 1; I < argc; ++I) Sizes.push_back(std::atoi(argv[I]));
    std::printf("%-8s %12s %12s %14s %10s\n", "notes", "engine ms", "1 thread ms", "reference ms", "speed-up");
    std::vector<TPassTimes> Passes;
    double Previous = 0;
    for (int Count : Sizes) {
        const std::string File = sorvane::bench::Song(Count, 20240611u + static_cast<unsigned>(Count));
        const int Runs = Count >= 100000 ? 5 : 15;
        const double Alone = BestMs(File, false, Runs, nullptr);
        sorvane::UseTaskThreads();
        TPassTimes Times;
        const double Engine = BestMs(File, false, Runs, &Times);
        sorvane::SetTaskRunner(nullptr, 1);
        Passes.push_back(Times);
        if (Count <= 10000) {
            const double Reference = BestMs(File, true, 1, nullptr);
            std::printf("%-8d %12.2f %12.2f %14.1f %9.0fx", Count, Engine, Alone, Reference, Reference / Engine);
        } else {
            std::printf("%-8d %12.2f %12.2f %14s %10s", Count, Engine, Alone, "-", "-");
        }
        if (Previous > 0) std::printf("   (x%.1f time for x10 notes)", Engine / Previous);
        std::printf("\n");
        Previous = Engine;
    }
    std::printf("\nms per pass of the fastest run on the task threads\n%-20s", "pass");
    for (int Count : Sizes) std::printf(" %10d", Count);
    std::printf("\n");
    for (int P = 0; P < TPassTimes::Count; ++P) {
        std::printf("%-20s", PassNames[P]);
        for (const TPassTimes& T : Passes) std::printf(" %10.2f", T.Ms[P]);
        std::printf("\n");
    }
    return 0;
}
