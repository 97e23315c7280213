// The whole OK run of the tuning engine, all passes with the dialog's default
// settings, on generated selections of 1,000, 10,000 and 100,000 notes.
// Prints milliseconds per size for the engine and, up to 10,000 notes, for
// the literal reference that looks at every note on every lookup. Loading
// and saving the plug-in file are not part of the figures; each run starts
// with cold caches, as after the user's pause at the dialog.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "engine/literal_lookup.h"
#include "song.h"

namespace {

// In the program the user looks at the dialog between loading and OK, so
// the run starts with none of the document in the processor's caches. Every
// timed run starts that way here too: a buffer three times the size of a
// large last-level cache is written over first.
void EvictCaches() {
    static std::vector<char> Buffer(96u << 20);
    for (std::size_t I = 0; I < Buffer.size(); I += 64) Buffer[I] = static_cast<char>(Buffer[I] + 1);
}

double RunMs(const std::string& File, bool Literal) {
    sorvane::testing::TEngineDoc D(File);
    if (Literal) D.Engine.UseLookup(sorvane::testing::MakeLiteralLookup());
    sorvane::testing::WriteParameters(D.Engine, sorvane::testing::TDialogValues{});
    EvictCaches();
    const auto Start = std::chrono::steady_clock::now();
    sorvane::testing::RunAllPasses(D.Engine);
    const auto End = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(End - Start).count();
}

// The fastest of a few runs, each on a freshly loaded document.
double BestMs(const std::string& File, bool Literal, int Runs) {
    double Best = 1e300;
    for (int I = 0; I < Runs; ++I) Best = std::min(Best, RunMs(File, Literal));
    return Best;
}

}  // namespace

// Sizes may be given on the command line instead of the three standard ones.
int main(int argc, char** argv) {
    std::vector<int> Sizes{1000, 10000, 100000};
    if (argc > 1) Sizes.clear();
    for (int I = 1; I < argc; ++I) Sizes.push_back(std::atoi(argv[I]));
    std::printf("%-8s %12s %14s %10s\n", "notes", "engine ms", "reference ms", "speed-up");
    double Previous = 0;
    for (int Count : Sizes) {
        const std::string File = sorvane::bench::Song(Count, 20240611u + static_cast<unsigned>(Count));
        const double Engine = BestMs(File, false, Count >= 100000 ? 5 : 15);
        if (Count <= 10000) {
            const double Reference = BestMs(File, true, 1);
            std::printf("%-8d %12.2f %14.1f %9.0fx", Count, Engine, Reference, Reference / Engine);
        } else {
            std::printf("%-8d %12.2f %14s %10s", Count, Engine, "-", "-");
        }
        if (Previous > 0) std::printf("   (x%.1f time for x10 notes)", Engine / Previous);
        std::printf("\n");
        Previous = Engine;
    }
    return 0;
}
