#include "platform/thread_tasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvane {

namespace {

constexpr unsigned kMostThreads = 8;

// Threads started once and kept for the whole run: a load hands them work
// several times (files, pieces, the join, the index), and starting threads
// anew each time would cost about as much as the work. A round ends as soon
// as its tasks are done: a thread that wakes after that finds it closed and
// waits for the next. After a round a thread stays awake a little while, as
// the engine's passes hand over one short round after another.
class TPool {
public:
    ~TPool() {
        {
            std::lock_guard<std::mutex> lock(Mutex_);
            Stop_ = true;
        }
        Wake_.notify_all();
        for (std::thread& t : Threads_) t.join();
    }

    void Run(std::size_t count, const TTask& task) {
        std::lock_guard<std::mutex> one(RunMutex_);
        {
            std::lock_guard<std::mutex> lock(Mutex_);
            Start(count);
            Task_ = &task;
            Count_ = count;
            Next_ = 0;
            Open_ = true;
            ++Round_;
        }
        Wake_.notify_all();
        Work();
        // Every task is taken; the threads inside the round finish theirs,
        // mostly about when this one has finished its own.
        Open_ = false;
        const auto sleepAt = std::chrono::steady_clock::now() + kAwake;
        while (Inside_ != 0 && std::chrono::steady_clock::now() < sleepAt) std::this_thread::yield();
        if (Inside_ != 0) {
            std::unique_lock<std::mutex> lock(Mutex_);
            Done_.wait(lock, [this] { return Inside_ == 0; });
        }
    }

private:
    // How long a thread looks for the next round before it sleeps.
    static constexpr std::chrono::microseconds kAwake{500};

    // Called with Mutex_ held; the threads there are take the work if some
    // cannot be started.
    void Start(std::size_t count) {
        const std::size_t wanted = std::min<std::size_t>(TaskThreadsToUse(), count) - 1;
        while (Threads_.size() < wanted && !Failed_) {
            try {
                Threads_.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                Failed_ = true;
            }
        }
    }

    void Serve() {
        std::uint64_t seen = 0;
        while (AwaitRound(seen)) {
            // Counted in before looking: the round's end waits for a thread
            // counted in while it is open, and one that finds it closed
            // touches nothing of it.
            ++Inside_;
            if (Open_) Work();
            if (--Inside_ == 0) {
                std::lock_guard<std::mutex> lock(Mutex_);
                Done_.notify_one();
            }
        }
    }

    // Waits for a round after Seen; false once the pool stops.
    bool AwaitRound(std::uint64_t& Seen) {
        const auto sleepAt = std::chrono::steady_clock::now() + kAwake;
        while (Round_ == Seen && !Stop_) {
            if (std::chrono::steady_clock::now() < sleepAt) {
                std::this_thread::yield();
                continue;
            }
            std::unique_lock<std::mutex> lock(Mutex_);
            Wake_.wait(lock, [&] { return Stop_ || Round_ != Seen; });
        }
        Seen = Round_;
        return !Stop_;
    }

    void Work() {
        for (std::size_t i = Next_++; i < Count_; i = Next_++) (*Task_)(i);
    }

    std::mutex RunMutex_;  // one round at a time
    std::mutex Mutex_;     // guards the start of a round and of the stop for sleeping threads
    std::condition_variable Wake_;
    std::condition_variable Done_;
    std::vector<std::thread> Threads_;
    const TTask* Task_ = nullptr;
    std::size_t Count_ = 0;
    std::atomic<std::size_t> Next_{0};
    std::atomic<bool> Open_{false};        // the round's tasks are not all taken yet
    std::atomic<std::size_t> Inside_{0};   // threads counted into the round
    std::atomic<std::uint64_t> Round_{0};
    std::atomic<bool> Stop_{false};
    bool Failed_ = false;
};

}  // namespace

unsigned TaskThreadsToUse() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads); }

void RunTasksOnThreads(std::size_t Count, const TTask& Task) {
    static TPool pool;
    pool.Run(Count, Task);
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
    SetTaskRunner(&RunTasksOnThreads, TaskThreadsToUse());
}

}  // namespace sorvane
