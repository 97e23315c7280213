// Loading and saving a generated plug-in file against a generated Japanese
// Shift_JIS voicebank (real_shaped_input.h), inside the process, at one size
// and twice that size, so that linear growth shows in the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/notes.h"
#include "document/parallel_tasks.h"
#include "real_shaped_input.h"
#include "support/platform_decoder.h"
#include "platform/thread_tasks.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Run(int notes, int otoLines) {
    sorvane::testing::TTempDir dir;
    const sorvane::bench::TInputSet set =
        sorvane::bench::WriteInputSet(dir.Path, notes, {10, otoLines / 10, sorvane::bench::TBenchEncoding::ShiftJis});
    const std::string voice = set.VoiceDir.u8string();
    const std::string path = set.PluginFile.u8string();
    sorvane::testing::TRecordingUi ui;
    sorvane::testing::TPlatformDecoder decoder;
    // the bank on this thread alone, then on the task threads the program uses
    sorvane::SetTaskRunner(nullptr, 1);
    auto start = Clock::now();
    sorvane::TVoicebank bank;
    bank.Load(voice, decoder, ui);
    const double bankMs = MsSince(start);
    sorvane::UseTaskThreads();
    start = Clock::now();
    bank.Load(voice, decoder, ui);
    const double threadsMs = MsSince(start);

    sorvane::TUtauNotes doc(ui, decoder);
    doc.FilePath = path;
    start = Clock::now();
    doc.Load();
    const double loadMs = MsSince(start);
    start = Clock::now();
    doc.Save();
    const double saveMs = MsSince(start);
    std::printf("%6d notes, %6d oto lines: voicebank alone %7.2f ms (%u threads: %6.2f ms), whole load %7.2f ms, "
                "save %6.2f ms (%d notes)\n",
                notes, otoLines, bankMs, sorvane::TaskThreads(), threadsMs, loadMs, saveMs, doc.Count);
}

}  // namespace

int main(int argc, char** argv) {
    // "once [scale]": a single round at scale x (10,000 notes, 50,000 oto lines),
    // for counting instructions under callgrind, which noisy machines do not disturb
    if (argc > 1 && std::string(argv[1]) == "once") {
        const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
        Run(10000 * scale, 50000 * scale);
        return 0;
    }
    std::printf("document load/save, three rounds; compare the two sizes within a round\n");
    for (int round = 0; round < 3; ++round) {
        Run(10000, 50000);
        Run(20000, 100000);
    }
    return 0;
}
