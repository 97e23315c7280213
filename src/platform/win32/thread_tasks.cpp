#include "platform/thread_tasks.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace sorvane {

namespace {

constexpr unsigned kMostThreads = 8;

struct TShared {
    const TTask* Task;
    std::size_t Count;
    std::atomic<std::size_t> Next{0};
};

void Work(TShared& s) {
    for (std::size_t i = s.Next++; i < s.Count; i = s.Next++) (*s.Task)(i);
}

DWORD WINAPI ThreadStart(LPVOID shared) {
    Work(*static_cast<TShared*>(shared));
    return 0;
}

}  // namespace

unsigned TaskThreadsToUse() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::clamp<unsigned>(info.dwNumberOfProcessors, 1u, kMostThreads);
}

void RunTasksOnThreads(std::size_t Count, const TTask& Task) {
    TShared shared;
    shared.Task = &Task;
    shared.Count = Count;
    HANDLE threads[kMostThreads];
    DWORD started = 0;
    const std::size_t helpers = std::min<std::size_t>(TaskThreadsToUse(), Count) - 1;
    for (std::size_t i = 0; i < helpers; ++i) {
        HANDLE h = CreateThread(nullptr, 0, &ThreadStart, &shared, 0, nullptr);
        if (h == nullptr) break;  // the threads there are take the rest
        threads[started++] = h;
    }
    Work(shared);
    if (started > 0) WaitForMultipleObjects(started, threads, TRUE, INFINITE);
    for (DWORD i = 0; i < started; ++i) CloseHandle(threads[i]);
}

void UseTaskThreads() { SetTaskRunner(&RunTasksOnThreads, TaskThreadsToUse()); }

}  // namespace sorvane
