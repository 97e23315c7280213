#include "platform/thread_tasks.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace sorvane {

namespace {

constexpr unsigned kMostThreads = 8;

// Threads started on first use and kept: a load hands them work several
// times (files, pieces, the index), and starting threads anew for each
// round costs about as much as the work, under Wine more. They wait between
// rounds and end with the process, so the pool is never taken down.
class TPool {
public:
    void Run(std::size_t count, const TTask& task) {
        AcquireSRWLockExclusive(&RunLock_);
        AcquireSRWLockExclusive(&Lock_);
        Start(count);
        Task_ = &task;
        Count_ = count;
        Next_ = 0;
        Busy_ = Started_;
        ++Round_;
        ReleaseSRWLockExclusive(&Lock_);
        WakeAllConditionVariable(&Wake_);
        Work();
        AcquireSRWLockExclusive(&Lock_);
        while (Busy_ != 0) SleepConditionVariableSRW(&Done_, &Lock_, INFINITE, 0);
        Task_ = nullptr;
        ReleaseSRWLockExclusive(&Lock_);
        ReleaseSRWLockExclusive(&RunLock_);
    }

private:
    // Called with Lock_ held; the threads there are take the work if some
    // cannot be started.
    void Start(std::size_t count) {
        const std::size_t wanted = std::min<std::size_t>(TaskThreadsToUse(), count) - 1;
        while (Started_ < wanted && !Failed_) {
            HANDLE h = CreateThread(nullptr, 0, &TPool::ThreadStart, this, 0, nullptr);
            if (h == nullptr) {
                Failed_ = true;
            } else {
                CloseHandle(h);  // the thread runs on; nothing waits for its end
                ++Started_;
            }
        }
    }

    static DWORD WINAPI ThreadStart(LPVOID pool) {
        static_cast<TPool*>(pool)->Serve();
        return 0;
    }

    void Serve() {
        std::uint64_t seen = 0;
        AcquireSRWLockExclusive(&Lock_);
        while (true) {
            while (Round_ == seen) SleepConditionVariableSRW(&Wake_, &Lock_, INFINITE, 0);
            seen = Round_;
            ReleaseSRWLockExclusive(&Lock_);
            Work();
            AcquireSRWLockExclusive(&Lock_);
            if (--Busy_ == 0) WakeConditionVariable(&Done_);
        }
    }

    void Work() {
        for (std::size_t i = Next_++; i < Count_; i = Next_++) (*Task_)(i);
    }

    SRWLOCK RunLock_ = SRWLOCK_INIT;  // one round at a time
    SRWLOCK Lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE Wake_ = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE Done_ = CONDITION_VARIABLE_INIT;
    std::size_t Started_ = 0;
    const TTask* Task_ = nullptr;
    std::size_t Count_ = 0;
    std::atomic<std::size_t> Next_{0};
    std::size_t Busy_ = 0;
    std::uint64_t Round_ = 0;
    bool Failed_ = false;
};

}  // namespace

unsigned TaskThreadsToUse() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::clamp<unsigned>(info.dwNumberOfProcessors, 1u, kMostThreads);
}

void RunTasksOnThreads(std::size_t Count, const TTask& Task) {
    static TPool* const pool = new TPool;  // lives as long as its threads: the whole run
    pool->Run(Count, Task);
}

void UseTaskThreads() { SetTaskRunner(&RunTasksOnThreads, TaskThreadsToUse()); }

}  // namespace sorvane
