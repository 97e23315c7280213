/*
 * Spreads indexed tasks over a runner's threads, or runs them in index order on the calling
 * thread. RunTasks and TTaskRound both wrap the task so that an exception is kept under its index,
 * and rethrow the lowest one once all have run. The runner sits in one slot read without a lock,
 * so SetTaskRunner must come before other threads run tasks.
 */
#include "document/parallel_tasks.h"

#include <utility>

namespace sorvane {

namespace {

struct TRunnerSlot {
    TTaskRunner Runner;
    TRoundStarter Rounds;
    unsigned Threads = 1;
};

TRunnerSlot& Slot() {
    static TRunnerSlot slot;
    return slot;
}

bool UsesRunner(std::size_t Count) { return Count > 1 && Slot().Runner && Slot().Threads > 1; }

void RunGuarded(std::size_t Count, const TTask& Guarded) {
    if (UsesRunner(Count)) {
        Slot().Runner(Count, Guarded);
    } else {
        for (std::size_t i = 0; i < Count; ++i) Guarded(i);
    }
}

void RethrowFirst(const std::vector<std::exception_ptr>& Errors) {
    for (const std::exception_ptr& e : Errors) {
        if (e) std::rethrow_exception(e);
    }
}

}  // namespace

void SetTaskRunner(TTaskRunner Runner, unsigned Threads, TRoundStarter Rounds) {
    // Tested before the next line moves Runner away; with Threads at 0 or 1 the runner is kept but
    // not called.
    Slot().Threads = Runner && Threads > 1 ? Threads : 1;
    Slot().Runner = std::move(Runner);
    Slot().Rounds = Slot().Threads > 1 && Rounds.Start && Rounds.Finish ? std::move(Rounds) : TRoundStarter{};
}

unsigned TaskThreads() { return Slot().Threads; }

void RunTasks(std::size_t Count, const TTask& Task) {
    std::vector<std::exception_ptr> errors(Count);
    const TTask guarded = [&](std::size_t i) {
        try {
            Task(i);
        } catch (...) {
            // Each task writes only its own element of a vector sized beforehand, so this needs no
            // lock.
            errors[i] = std::current_exception();
        }
    };
    RunGuarded(Count, guarded);
    RethrowFirst(errors);
}

TTaskRound::TTaskRound(std::size_t Count, TTask Task) : Task_(std::move(Task)), Errors_(Count) {
    Guarded_ = [this](std::size_t i) {
        try {
            Task_(i);
        } catch (...) {
            Errors_[i] = std::current_exception();
        }
    };
    // A single task goes to a thread too: the caller has work of its own.
    if (Count != 0 && Slot().Rounds.Start) {
        Finish_ = Slot().Rounds.Finish;
        Round_ = Slot().Rounds.Start(Count, Guarded_);
        Started_ = true;
    }
}

TTaskRound::~TTaskRound() { Wait(); }

void TTaskRound::Finish() {
    Wait();
    RethrowFirst(Errors_);
}

void TTaskRound::Wait() {
    if (Finished_) return;
    // Set first, so the destructor does not end the round again after Finish, even when Finish
    // threw.
    Finished_ = true;
    if (Started_) {
        Finish_(Round_);
    } else {
        // Nothing has run yet here: the tasks start only now, and a Count of 0 runs none.
        RunGuarded(Errors_.size(), Guarded_);
    }
}

}  // namespace sorvane
