#include "platform/thread_tasks.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/task_pool.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvane {

namespace {

constexpr unsigned kMostThreads = 8;

struct TPosixSystem {
    template <class P>
    void SleepUntil(TPoolSignal Signal, std::atomic<unsigned>& Sleepers, P Ready) {
        std::unique_lock<std::mutex> lock(Mutex);
        ++Sleepers;
        Of(Signal).wait(lock, Ready);
        --Sleepers;
    }
    void WakeAll(TPoolSignal Signal) {
        std::lock_guard<std::mutex> lock(Mutex);
        Of(Signal).notify_all();
    }
    template <class F>
    void Locked(F Body) {
        std::lock_guard<std::mutex> lock(Mutex);
        Body();
    }
    template <class TPool>
    bool StartThread(TPool* Pool) {
        try {
            Threads.emplace_back([Pool] { Pool->Serve(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    std::condition_variable& Of(TPoolSignal Signal) { return Signal == TPoolSignal::Wake ? Wake : Done; }

    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Done;
    std::vector<std::thread> Threads;
};

// Taken down at exit, so the threads end before what they might touch.
struct TPosixPool : TTaskPool<TPosixSystem> {
    TPosixPool() : TTaskPool<TPosixSystem>(TaskThreadsToUse()) {}
    ~TPosixPool() {
        Stop();
        for (std::thread& t : System().Threads) t.join();
    }
};

TPosixPool& Pool() {
    static TPosixPool pool;
    return pool;
}

}  // namespace

unsigned TaskThreadsToUse() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads); }

void RunTasksOnThreads(std::size_t Count, const TTask& Task) { Pool().Run(Count, Task); }

TRoundStarter RoundsOnThreads() {
    return TRoundStarter{[](std::size_t count, const TTask& task) { return Pool().Start(count, task); },
                         [](void* round) { Pool().Finish(round); }};
}

void UseTaskThreads() {
#if defined(__GLIBC__)
    // Freeing a block above the threshold would raise it to that block's
    // size: the file buffers the load lets go of would send everything
    // below their size to the heap, where the load's pieces leave it in
    // holes the notes do not fill (3 MB more at the peak of a 10,000-note
    // run). Setting it keeps it where it starts.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    SetTaskRunner(&RunTasksOnThreads, TaskThreadsToUse(), RoundsOnThreads());
    // Started while the command line, the store and the file are read, the
    // threads are up and awake when the load's first round comes, instead
    // of that round waiting for them (a fresh 10,000-note run: ~0.9 ms).
    Pool().StartAll();
}

}  // namespace sorvane
