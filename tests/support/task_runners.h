#pragma once
#include <cstddef>

#include "document/parallel_tasks.h"
#include "platform/thread_tasks.h"

namespace sorvane::testing {

// The runners work that splits into tasks is tried with: none (in order, on
// this thread), one that runs the tasks last to first, and real threads.
// Without real threads a round beside the caller runs when it is finished.
// Whatever the order, the result must be the one of a single pass.
enum class TRunner { None, Reversed, Threads };

inline void UseRunner(TRunner Runner) {
    if (Runner == TRunner::Reversed) {
        SetTaskRunner([](std::size_t count, const TTask& task) {
            for (std::size_t i = count; i-- > 0;) task(i);
        }, 4);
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
