#pragma once
// The task threads' rounds, for both platforms: each platform gives the
// lock, the sleeping and the start of a thread (TSystem), the rounds are
// the same.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "document/parallel_tasks.h"

namespace sorvane {

// What a thread or a caller sleeps on until it is woken.
enum class TPoolSignal { Wake, Done };

// Threads started once and kept for the whole run: a load hands them work
// several times (files, pieces, the index), and starting threads anew each
// time would cost about as much as the work. Several rounds may be open at
// once: one started from inside a task, or by a second caller. The threads
// take tasks of any open round, the latest first, and every caller takes
// those of its own round that are left, so a round never waits for a free
// thread and nesting cannot deadlock. A round ends as soon as its tasks are
// done: a thread that wakes after that finds it closed and waits for the
// next. After a round a thread stays awake a little while, as the engine's
// passes hand over one short round after another.
//
// TSystem has: template <class P> void SleepUntil(TPoolSignal, std::atomic<unsigned>& Sleepers, P Ready)
// (counts itself into Sleepers under its lock, then sleeps until Ready()),
// void WakeAll(TPoolSignal), template <class F> void Locked(F), and
// template <class TPool> bool StartThread(TPool*), called inside Locked, whose
// thread runs the pool's Serve.
template <class TSystem>
class TTaskPool {
public:
    explicit TTaskPool(unsigned Threads) : Threads_(std::max(Threads, 1u)) {}

    void Run(std::size_t Count, const TTask& Task) {
        TRound* round = Begin(Count, Task, Count - 1);
        if (round == nullptr) {
            for (std::size_t i = 0; i < Count; ++i) Task(i);
            return;
        }
        End(*round);
    }

    // Beside the caller, who may take none of the tasks before Finish.
    void* Start(std::size_t Count, const TTask& Task) {
        TRound* round = Begin(Count, Task, Count);
        if (round == nullptr) {
            for (std::size_t i = 0; i < Count; ++i) Task(i);
        }
        return round;
    }

    void Finish(void* Round) {
        if (Round != nullptr) End(*static_cast<TRound*>(Round));
    }

    // Every thread the pool may use, started now instead of by the first round.
    void StartAll() { StartThreads(Threads_ - 1); }

    // The threads return from Serve; the system may then join them.
    void Stop() {
        Stop_ = true;
        System_.WakeAll(TPoolSignal::Wake);
    }

    TSystem& System() { return System_; }

    // What each of the threads runs until the pool stops.
    void Serve() {
        while (true) {
            const std::uint64_t seen = Posted_;
            bool worked = false;
            for (std::size_t k = kMostRounds; k-- > 0;) worked = Visit(Rounds_[k]) || worked;
            if (!worked && !AwaitRound(seen)) return;
        }
    }

private:
    // How long a thread looks for the next round before it sleeps.
    static constexpr std::chrono::microseconds kAwake{500};
    // Rounds open at once, nested ones included; a round beyond them runs
    // on its caller's thread.
    static constexpr std::size_t kMostRounds = 32;

    // A caller's tasks, taken one after the other by the threads that look
    // in. Task and Count are set before Open and stay until every thread
    // counted Inside has left.
    struct TRound {
        std::atomic<bool> Used{false};  // claimed by a caller
        std::atomic<bool> Open{false};  // tasks are left to take
        std::atomic<const TTask*> Task{nullptr};
        std::atomic<std::size_t> Count{0};
        std::atomic<std::size_t> Next{0};
        std::atomic<unsigned> Inside{0};  // threads counted into the round
    };

    TRound* Begin(std::size_t Count, const TTask& Task, std::size_t Helpers) {
        TRound* round = Claim();
        if (round == nullptr) return nullptr;
        round->Task = &Task;
        round->Count = Count;
        round->Next = 0;
        StartThreads(std::min<std::size_t>(Threads_ - 1, Helpers));
        round->Open = true;
        ++Posted_;
        if (Sleeping_ != 0) System_.WakeAll(TPoolSignal::Wake);
        return round;
    }

    // Takes what is left, closes the round and waits for the threads inside
    // it, mostly about done when this one has done its own.
    void End(TRound& Round) {
        Work(Round);
        Round.Open = false;
        const auto sleepAt = std::chrono::steady_clock::now() + kAwake;
        while (Round.Inside != 0 && std::chrono::steady_clock::now() < sleepAt) std::this_thread::yield();
        if (Round.Inside != 0) System_.SleepUntil(TPoolSignal::Done, Waiting_, [&Round] { return Round.Inside == 0; });
        Round.Used = false;
    }

    TRound* Claim() {
        for (TRound& round : Rounds_) {
            bool used = false;
            if (round.Used.compare_exchange_strong(used, true)) return &round;
        }
        return nullptr;
    }

    // The threads there are take the work if some cannot be started.
    void StartThreads(std::size_t Wanted) {
        if (Started_ >= Wanted) return;
        System_.Locked([&] {
            while (Started_ < Wanted && !Failed_) {
                if (System_.StartThread(this)) {
                    ++Started_;
                } else {
                    Failed_ = true;
                }
            }
        });
    }


    // Counted in before looking: the round's end waits for a thread counted
    // in while it is open, and one that finds it closed touches nothing of it.
    // A round whose tasks are all taken is passed by, so that its caller is
    // not kept waiting by threads that only look in. True when a task ran.
    bool Visit(TRound& Round) {
        if (!Round.Open || Round.Next >= Round.Count) return false;
        ++Round.Inside;
        const bool ran = Round.Open && Work(Round);
        if (--Round.Inside == 0 && Waiting_ != 0) System_.WakeAll(TPoolSignal::Done);
        return ran;
    }

    // Waits for a round posted after Seen; false once the pool stops.
    bool AwaitRound(std::uint64_t Seen) {
        const auto sleepAt = std::chrono::steady_clock::now() + kAwake;
        while (Posted_ == Seen && !Stop_) {
            if (std::chrono::steady_clock::now() < sleepAt) {
                std::this_thread::yield();
                continue;
            }
            System_.SleepUntil(TPoolSignal::Wake, Sleeping_, [&] { return Stop_ || Posted_ != Seen; });
        }
        return !Stop_;
    }

    // True when it ran a task.
    static bool Work(TRound& Round) {
        const TTask& task = *Round.Task;
        const std::size_t count = Round.Count;
        bool ran = false;
        for (std::size_t i = Round.Next++; i < count; i = Round.Next++) {
            task(i);
            ran = true;
        }
        return ran;
    }

    const std::size_t Threads_;
    TSystem System_;
    std::array<TRound, kMostRounds> Rounds_;
    std::atomic<std::size_t> Started_{0};
    std::atomic<std::uint64_t> Posted_{0};  // rounds opened so far
    std::atomic<unsigned> Sleeping_{0};     // threads asleep until the next round
    std::atomic<unsigned> Waiting_{0};      // callers asleep until their round's threads leave
    std::atomic<bool> Stop_{false};
    bool Failed_ = false;  // guarded by the system's lock
};

}  // namespace sorvane
