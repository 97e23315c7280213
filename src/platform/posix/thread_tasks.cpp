#include "platform/posix/thread_tasks.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvane {

namespace {

constexpr unsigned kMostThreads = 8;

}  // namespace

unsigned TaskThreadsToUse() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads); }

void RunTasksOnThreads(std::size_t Count, const TTask& Task) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < Count; i = next++) Task(i);
    };
    const std::size_t helpers = std::min<std::size_t>(TaskThreadsToUse(), Count) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads there are take the rest
        }
    }
    work();
    for (std::thread& t : threads) t.join();
}

void UseTaskThreads() {
#if defined(__GLIBC__)
    // A thread of its own would allocate from an arena of its own, and what
    // the tasks free there would not serve the rest of the run. The tasks
    // allocate a few large blocks each, so one shared arena costs them nothing.
    mallopt(M_ARENA_MAX, 1);
    // Freeing a block above the threshold would raise it to that block's
    // size: the file buffers the load lets go of would send everything
    // below their size to the heap, where the load's pieces leave it in
    // holes the notes do not fill (3 MB more at the peak of a 10,000-note
    // run). Setting it keeps it where it starts.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    SetTaskRunner(&RunTasksOnThreads, TaskThreadsToUse());
}

}  // namespace sorvane
