// Feeds arbitrary bytes to the plug-in loader and, when they load, saves them
// back: no crash, no sanitizer report, no hang, only ReadError for bad input,
// and no nan or inf in what is written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/notes.h"
#include "document/read_error.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvane::fuzzing::TFuzzDocument doc(data, size, "load");
    sorvane::TUtauNotes& notes = doc.Notes;
    try {
        doc.Load();
        for (int i = 0; i <= notes.Count + 1; ++i) {
            if (sorvane::TUtauNote* n = notes.GetNote(i)) {
                n->GetPreUtterance();
                n->CalcEnvTimes();
            }
        }
        notes.GetPitchAt(0);
        sorvane::fuzzing::TrapOnNanOrInf(notes, notes.SaveToBytes());
    } catch (const sorvane::ReadError&) {
        // refused input is the expected outcome for most mutations
    }
    return 0;
}
