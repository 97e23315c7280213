// The cost of a round of tasks on the platform's task threads, apart from
// the work: rounds of empty tasks back to back (as the engine's passes hand
// them over), the first round after a pause (the threads asleep), and a
// round of tasks of 50 us each (on one thread: 50 us times the tasks).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "document/parallel_tasks.h"
#include "platform/thread_tasks.h"

namespace {

using Clock = std::chrono::steady_clock;

double UsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

template <typename Work>
double MedianUs(int Runs, const Work& work) {
    std::vector<double> us;
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        work();
        us.push_back(UsSince(start));
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

}  // namespace

int main() {
    const unsigned threads = sorvane::TaskThreadsToUse();
    std::atomic<std::size_t> ran{0};
    const sorvane::TTask empty = [&](std::size_t) { ++ran; };
    sorvane::RunTasksOnThreads(threads, empty);  // the threads started
    const double backToBack = MedianUs(201, [&] { sorvane::RunTasksOnThreads(threads, empty); });
    std::vector<double> paused;
    for (int run = 0; run < 21; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = Clock::now();
        sorvane::RunTasksOnThreads(threads, empty);
        paused.push_back(UsSince(start));
    }
    std::sort(paused.begin(), paused.end());
    const double pausedRound = paused[paused.size() / 2];
    const sorvane::TTask busy = [&](std::size_t) {
        const auto until = Clock::now() + std::chrono::microseconds(50);
        while (Clock::now() < until) {
        }
        ++ran;
    };
    const double busyRound = MedianUs(201, [&] { sorvane::RunTasksOnThreads(threads, busy); });
    std::printf("%u threads, a round of %u empty tasks: back to back %.1f us, after a 5 ms pause %.1f us; "
                "of %u tasks of 50 us: %.1f us (median)\n",
                threads, threads, backToBack, pausedRound, threads, busyRound);
    return ran == 0 ? 1 : 0;
}
