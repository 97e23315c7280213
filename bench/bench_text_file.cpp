// Reading a generated plug-in file (real_shaped_input.h) into its lines, the
// first thing a load does, inside the process: a plain read of its bytes
// beside the read the load makes (mapped where the file is large) and the
// split and decode, on this thread and on the task threads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "document/file_io.h"
#include "document/parallel_tasks.h"
#include "document/text_decoder.h"
#include "platform/thread_tasks.h"
#include "real_shaped_input.h"
#include "support/platform_decoder.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Work>
double MedianMs(const Work& work) {
    std::vector<double> ms;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        work();
        ms.push_back(MsSince(start));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void Run(int notes, sorvane::bench::TBenchEncoding encoding, const char* name) {
    sorvane::testing::TTempDir dir;
    const sorvane::bench::TInputSet set = sorvane::bench::WriteInputSet(dir.Path, notes, {1, 10, encoding});
    const std::string path = set.PluginFile.u8string();
    const sorvane::testing::TPlatformDecoder decoder;
    std::size_t lines = 0;
    const double copied = MedianMs([&] { lines += sorvane::ReadFileBytes(path).size(); });
    const double viewed = MedianMs([&] { lines += sorvane::ReadFileView(path).Bytes.size(); });
    const auto readAndDecode = [&] {
        lines += sorvane::DecodeTextFile(path, sorvane::ReadFileView(path), decoder).LineCount();
    };
    sorvane::SetTaskRunner(nullptr, 1);
    const double alone = MedianMs(readAndDecode);
    sorvane::UseTaskThreads();
    const double threads = MedianMs(readAndDecode);
    std::printf("%7d notes %-9s %6.2f MB: read %6.2f ms, as the load reads it %6.2f ms; read and lines %6.2f ms "
                "(%u threads: %6.2f ms)%s\n",
                notes, name, static_cast<double>(std::filesystem::file_size(set.PluginFile)) / 1e6,
                copied, viewed, alone, sorvane::TaskThreads(), threads, lines == 0 ? " (empty)" : "");
}

}  // namespace

int main() {
    std::printf("plug-in file read and split into lines, median of %d rounds\n", kRounds);
    for (const int notes : {10000, 100000}) {
        Run(notes, sorvane::bench::TBenchEncoding::ShiftJis, "Shift_JIS");
        Run(notes, sorvane::bench::TBenchEncoding::Utf8, "UTF-8");
    }
    return 0;
}
