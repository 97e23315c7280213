#include "platform/thread_tasks.h"

#include <algorithm>
#include <atomic>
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
// anew each time would cost about as much as the work.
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
        std::unique_lock<std::mutex> lock(Mutex_);
        Start(count);
        Task_ = &task;
        Count_ = count;
        Next_ = 0;
        Busy_ = Threads_.size();
        ++Round_;
        lock.unlock();
        Wake_.notify_all();
        Work();
        lock.lock();
        Done_.wait(lock, [this] { return Busy_ == 0; });
        Task_ = nullptr;
    }

private:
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
        std::unique_lock<std::mutex> lock(Mutex_);
        while (true) {
            Wake_.wait(lock, [&] { return Stop_ || Round_ != seen; });
            if (Stop_) return;
            seen = Round_;
            lock.unlock();
            Work();
            lock.lock();
            if (--Busy_ == 0) Done_.notify_one();
        }
    }

    void Work() {
        for (std::size_t i = Next_++; i < Count_; i = Next_++) (*Task_)(i);
    }

    std::mutex RunMutex_;  // one round at a time
    std::mutex Mutex_;
    std::condition_variable Wake_;
    std::condition_variable Done_;
    std::vector<std::thread> Threads_;
    const TTask* Task_ = nullptr;
    std::size_t Count_ = 0;
    std::atomic<std::size_t> Next_{0};
    std::size_t Busy_ = 0;
    std::uint64_t Round_ = 0;
    bool Stop_ = false;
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
