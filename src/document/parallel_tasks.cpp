#include "document/parallel_tasks.h"

#include <exception>
#include <utility>
#include <vector>

namespace sorvane {

namespace {

struct TRunnerSlot {
    TTaskRunner Runner;
    unsigned Threads = 1;
};

TRunnerSlot& Slot() {
    static TRunnerSlot slot;
    return slot;
}

}  // namespace

void SetTaskRunner(TTaskRunner Runner, unsigned Threads) {
    Slot().Threads = Runner && Threads > 1 ? Threads : 1;
    Slot().Runner = std::move(Runner);
}

unsigned TaskThreads() { return Slot().Threads; }

void RunTasks(std::size_t Count, const TTask& Task) {
    std::vector<std::exception_ptr> errors(Count);
    const TTask guarded = [&](std::size_t i) {
        try {
            Task(i);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    if (Count > 1 && Slot().Runner && Slot().Threads > 1) {
        Slot().Runner(Count, guarded);
    } else {
        for (std::size_t i = 0; i < Count; ++i) guarded(i);
    }
    for (const std::exception_ptr& e : errors) {
        if (e) std::rethrow_exception(e);
    }
}

}  // namespace sorvane
