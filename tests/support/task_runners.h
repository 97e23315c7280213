#pragma once
#include <cstddef>

#include "document/parallel_tasks.h"
#include "platform/thread_tasks.h"

namespace sorvane::testing {

// The runners work that splits into tasks is tried with: none (in order, on
// this thread), one that runs the tasks last to first, and real threads.
// A round beside the caller runs when it is finished without a runner, at
// once (before the caller goes on) with the reversing one.
// Whatever the order, the result must be the one of a single pass.
enum class TRunner { None, Reversed, Threads };

inline void UseRunner(TRunner Runner) {
    if (Runner == TRunner::Reversed) {
        const auto reversed = [](std::size_t count, const TTask& task) {
            for (std::size_t i = count; i-- > 0;) task(i);
        };
        // a round beside the caller runs at once, before the caller goes on
        const TRoundStarter atOnce{[reversed](std::size_t count, const TTask& task) -> void* {
                                       reversed(count, task);
                                       return nullptr;
                                   },
                                   [](void*) {}};
        SetTaskRunner(reversed, 4, atOnce);
    } else if (Runner == TRunner::Threads) {
        SetTaskRunner(&RunTasksOnThreads, 4, RoundsOnThreads());
    } else {
        SetTaskRunner(nullptr, 1);
    }
}

// Sets the runner while it lives; none afterwards.
struct TScopedRunner {
    explicit TScopedRunner(TRunner Runner) { UseRunner(Runner); }
    ~TScopedRunner() { SetTaskRunner(nullptr, 1); }
    TScopedRunner(const TScopedRunner&) = delete;
    TScopedRunner& operator=(const TScopedRunner&) = delete;
};

}  // namespace sorvane::testing
