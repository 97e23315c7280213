// Loads arbitrary bytes as a plug-in file and, when they load, runs every
// tuning pass with parameters taken from the input's last bytes, then saves:
// no crash, no sanitizer report, no hang, and no nan or inf in what is written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "document/notes.h"
#include "document/read_error.h"
#include "engine/engine.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "fuzz_input.h"

namespace {

// Parameters within the ranges the dialog allows, chosen by the input.
void ChooseParameters(sorvane::TUtauVetra& e, const std::uint8_t* data, std::size_t size) {
    auto pick = [&](std::size_t i, double low, double high) {
        const std::uint8_t b = size > i ? data[size - 1 - i] : 128;
        return low + (high - low) * b / 255.0;
    };
    e.PhraseSpace = std::round(pick(0, 5, 2000));
    e.PhrasePow = std::round(pick(1, -1000, 1000));
    e.PhraseLen = std::round(pick(2, 0, 1000));
    e.PitchCenter = std::round(pick(3, -100, 100)) / 100;
    e.PrepLen = std::round(pick(4, 0, 1000));
    e.PrepPowUp = std::round(pick(5, -1000, 1000));
    e.NoteLen = std::round(pick(6, 0, 1000));
    e.NotePow = std::round(pick(7, -1000, 1000));
    e.YuriPow = std::round(pick(8, 0, 1000));
    e.YuriCycle = std::round(pick(9, 5, 1000));
    e.NomalPow = std::round(pick(10, 0, 1000));
    e.NomalCycle = std::round(pick(11, 5, 1000));
    e.GensuiPow = std::round(pick(12, 0, 100)) / 100;
    e.GensuiCycle = std::round(pick(13, 5, 100)) / 100;
    e.OnkaiStartUp = std::round(pick(14, -1000, 1000));
    e.OnkaiLenUp = std::round(pick(15, 0, 1000));
    e.EnvAttackVol = std::round(pick(16, 0, 200)) / 100;
    e.EnvAttackStart = std::round(pick(17, -1000, 1000));
    e.EnvPhraseMinVol = std::round(pick(18, 1, 200)) / 100;
    e.EnvPhraseHeadVol = std::round(pick(19, 0, 200)) / 100 / e.EnvPhraseMinVol;
    e.EnvNumDiffVol = std::round(pick(20, -100, 100)) / 100;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvane::fuzzing::TFuzzDocument doc(data, size, "engine");
    sorvane::TUtauNotes& notes = doc.Notes;
    try {
        doc.Load();
    } catch (const sorvane::ReadError&) {
        return 0;  // refused input never reaches the passes
    }
    if (notes.Count == 0) return 0;
    sorvane::TUtauVetra engine;
    ChooseParameters(engine, data, size);
    engine.Notes = &notes;
    engine.AnalyzePhrases();
    engine.BuildPitchCurves();
    engine.InitEnvelopes();
    engine.SwellLongNotes();
    engine.ApplyVowelVolume();
    engine.ApplyPitchVolume();
    engine.ApplyPhraseVolume();
    engine.ApplyNeighbourDiff();
    engine.ApplyEvenRepeats();
    std::string written;
    try {
        written = notes.SaveToBytes();
    } catch (const sorvane::ReadError&) {
        return 0;  // values no host reads are refused, and nothing is written
    }
    sorvane::fuzzing::TrapOnNanOrInf(notes, written);
    return 0;
}
