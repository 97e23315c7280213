/*
 * Gives the task pool its Win32 lock, sleep and threads, and installs the result as the core's
 * task runner. One process-wide pool serves both rounds run to the end in one call and rounds
 * whose start and finish are separate calls. UseTaskThreads only hands over the functions; the
 * pool itself is built when the first round reaches Pool().
 */
#include "platform/thread_tasks.h"

#include <windows.h>

#include <algorithm>

#include "platform/task_pool.h"

namespace sorvane {

namespace {

constexpr unsigned kMostThreads = 8;

struct TWin32System {
    template <class P>
    void SleepUntil(TPoolSignal Signal, std::atomic<unsigned>& Sleepers, P Ready) {
        // Ready is tested with the lock held and again after each wake-up, since a condition
        // variable can wake without a signal; the sleep gives the lock up and takes it back.
        AcquireSRWLockExclusive(&Lock);
        ++Sleepers;
        while (!Ready()) SleepConditionVariableSRW(Of(Signal), &Lock, INFINITE, 0);
        --Sleepers;
        ReleaseSRWLockExclusive(&Lock);
    }
    void WakeAll(TPoolSignal Signal) {
        // Without the lock a wake-up could fall between a sleeper's test of Ready and its sleep,
        // and be lost.
        AcquireSRWLockExclusive(&Lock);
        WakeAllConditionVariable(Of(Signal));
        ReleaseSRWLockExclusive(&Lock);
    }
    template <class F>
    void Locked(F Body) {
        AcquireSRWLockExclusive(&Lock);
        Body();
        ReleaseSRWLockExclusive(&Lock);
    }
    // The thread runs on; nothing waits for its end.
    template <class TPool>
    bool StartThread(TPool* Pool) {
        HANDLE h = CreateThread(nullptr, 0, &TWin32System::ThreadStart<TPool>, Pool, 0, nullptr);
        if (h == nullptr) return false;
        CloseHandle(h);
        return true;
    }
    template <class TPool>
    static DWORD WINAPI ThreadStart(LPVOID Pool) {
        static_cast<TPool*>(Pool)->Serve();
        return 0;
    }
    CONDITION_VARIABLE* Of(TPoolSignal Signal) { return Signal == TPoolSignal::Wake ? &Wake : &Done; }

    SRWLOCK Lock = SRWLOCK_INIT;
    CONDITION_VARIABLE Wake = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE Done = CONDITION_VARIABLE_INIT;
};

using TWin32Pool = TTaskPool<TWin32System>;

// Lives as long as its threads: the whole run. Under Wine starting threads
// anew for each round costs more than the work.
TWin32Pool& Pool() {
    // Held by a pointer that is not deleted, so no destructor runs at exit while threads still use
    // the pool.
    static TWin32Pool* const pool = new TWin32Pool(TaskThreadsToUse());
    return *pool;
}

}  // namespace

unsigned TaskThreadsToUse() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::clamp<unsigned>(info.dwNumberOfProcessors, 1u, kMostThreads);
}

void RunTasksOnThreads(std::size_t Count, const TTask& Task) { Pool().Run(Count, Task); }

TRoundStarter RoundsOnThreads() {
    return TRoundStarter{[](std::size_t count, const TTask& task) { return Pool().Start(count, task); },
                         [](void* round) { Pool().Finish(round); }};
}

void UseTaskThreads() { SetTaskRunner(&RunTasksOnThreads, TaskThreadsToUse(), RoundsOnThreads()); }

}  // namespace sorvane
