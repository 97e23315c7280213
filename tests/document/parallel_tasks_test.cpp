/*
 * Counts in atomics how often each task index runs, so a skipped or repeated task shows as a count
 * other than one. The parameterised cases repeat the same checks with no runner, a reversed one
 * and threads; SetUp installs the runner and TearDown removes it, so no later test inherits it.
 * Faults thrown in tasks must come out at the caller, either from RunTasks or from the Finish of a
 * TTaskRound. The last test stands outside the suite because it can only pass when tasks run
 * beside the caller.
 */
#include "document/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/task_runners.h"

namespace sorvane {
namespace {

using testing::TRunner;

class ParallelTasksTest : public ::testing::TestWithParam<TRunner> {
protected:
    void SetUp() override { testing::UseRunner(GetParam()); }
    void TearDown() override { SetTaskRunner(nullptr, 1); }
};

// Call this only after the round has ended, or tasks may still be counting. ASSERT_EQ leaves this
// helper at the first wrong count, not the test that called it.
void ExpectEachRanOnce(const std::vector<std::atomic<int>>& Runs) {
    for (std::size_t i = 0; i < Runs.size(); ++i) ASSERT_EQ(Runs[i].load(), 1) << i;
}

TEST_P(ParallelTasksTest, RunsEveryTaskOnce) {
    std::vector<std::atomic<int>> runs(1000);
    RunTasks(runs.size(), [&](std::size_t i) { ++runs[i]; });
    ExpectEachRanOnce(runs);
}

TEST_P(ParallelTasksTest, ThrowsTheFaultOfTheLowestTaskOnceAllHaveRun) {
    std::atomic<int> ran{0};
    try {
        RunTasks(64, [&](std::size_t i) {
            ++ran;
            // An order that reaches 40 before 7 would report "task 40" if the first fault caught
            // won.
            if (i == 40 || i == 7) throw std::runtime_error("task " + std::to_string(i));
        });
        ADD_FAILURE() << "no fault";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 7");
    }
    EXPECT_EQ(ran.load(), 64);
}

// More tasks than threads, each running rounds of its own three deep: every
// thread ends up waiting inside a task for a round of its own, which only
// its caller's help can finish.
TEST_P(ParallelTasksTest, RoundsStartedInsideTasksRunEveryTaskOnce) {
    constexpr std::size_t kWide = 12;
    std::vector<std::atomic<int>> runs(kWide * kWide * kWide);
    RunTasks(kWide, [&](std::size_t i) {
        RunTasks(kWide, [&](std::size_t j) {
            // The three indices form one number in base 12: i=1, j=2, k=3 gives (12 + 2) * 12 + 3
            // = 171.
            RunTasks(kWide, [&](std::size_t k) { ++runs[(i * kWide + j) * kWide + k]; });
        });
    });
    ExpectEachRanOnce(runs);
}

TEST_P(ParallelTasksTest, AFaultInANestedRoundReachesTheOuterCaller) {
    try {
        RunTasks(6, [](std::size_t i) {
            RunTasks(6, [i](std::size_t j) {
                // Outer tasks 2 to 5 all fail, each with its own "i.4"; the outer round must then
                // choose the lowest i.
                if (i >= 2 && j == 4) throw std::runtime_error(std::to_string(i) + "." + std::to_string(j));
            });
        });
        ADD_FAILURE() << "no fault";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "2.4");
    }
}

// Two callers of their own, round after round, sharing the threads.
TEST_P(ParallelTasksTest, RoundsOfTwoCallersAtOnceEachRunEveryTaskOnce) {
    constexpr std::size_t kRounds = 200;
    std::vector<std::atomic<int>> runs(2 * kRounds * 16);
    const auto caller = [&](std::size_t who) {
        for (std::size_t r = 0; r < kRounds; ++r) {
            // Counts vary from 1 to 16: r=2 with who=1 gives 1 + 15 % 16 = 16. Each round still
            // owns 16 counters.
            const std::size_t count = 1 + (r * 7 + who) % 16;
            RunTasks(count, [&, r](std::size_t i) { ++runs[(who * kRounds + r) * 16 + i]; });
        }
    };
    std::thread other(caller, 1);
    caller(0);
    other.join();
    for (std::size_t who = 0; who < 2; ++who) {
        for (std::size_t r = 0; r < kRounds; ++r) {
            const std::size_t count = 1 + (r * 7 + who) % 16;
            for (std::size_t i = 0; i < 16; ++i) {
                // Counters past the round's count must stay 0, which catches a task index that is
                // too high or belongs to another round.
                ASSERT_EQ(runs[(who * kRounds + r) * 16 + i].load(), i < count ? 1 : 0) << who << " " << r << " " << i;
            }
        }
    }
}

// The caller runs rounds of its own while one beside it is open; its tasks
// run rounds too.
TEST_P(ParallelTasksTest, ARoundBesideTheCallerRunsEveryTaskOnceByItsFinish) {
    std::vector<std::atomic<int>> beside(8 * 8);
    std::vector<std::atomic<int>> own(100);
    // The tasks hold references to the counters, so those are declared first and outlive the
    // round.
    TTaskRound round(8, [&](std::size_t i) { RunTasks(8, [&](std::size_t j) { ++beside[i * 8 + j]; }); });
    RunTasks(own.size(), [&](std::size_t i) { ++own[i]; });
    round.Finish();
    ExpectEachRanOnce(beside);
    ExpectEachRanOnce(own);
}

TEST_P(ParallelTasksTest, ARoundBesideTheCallerThrowsTheFaultOfItsLowestTaskAtItsFinish) {
    std::atomic<int> ran{0};
    TTaskRound round(5, [&](std::size_t i) {
        ++ran;
        if (i == 3 || i == 1) throw std::runtime_error("task " + std::to_string(i));
    });
    try {
        round.Finish();
        ADD_FAILURE() << "no fault";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 1");
    }
    EXPECT_EQ(ran.load(), 5);
}

TEST_P(ParallelTasksTest, ARoundLeftUnfinishedHasRunItsTasksWhenItGoes) {
    std::vector<std::atomic<int>> runs(20);
    {
        // The destructor has to run what is left and keep the fault to itself, since an exception
        // leaving it would end the program.
        TTaskRound round(runs.size(), [&](std::size_t i) {
            ++runs[i];
            if (i == 0) throw std::runtime_error("dropped");
        });
    }
    ExpectEachRanOnce(runs);
}

INSTANTIATE_TEST_SUITE_P(Runner, ParallelTasksTest,
                         ::testing::Values(TRunner::None, TRunner::Reversed, TRunner::Threads),
                         [](const ::testing::TestParamInfo<TRunner>& p) {
                             return p.param == TRunner::None ? "ThisThread"
                                    : p.param == TRunner::Reversed ? "Reversed" : "Threads";
                         });

// With threads, a round beside the caller runs while the caller is busy:
// here the caller waits for what its task does.
TEST(TaskRoundOnThreads, RunsWhileTheCallerWaitsForIt) {
    const testing::TScopedRunner threads(TRunner::Threads);
    std::atomic<bool> ran{false};
    TTaskRound round(1, [&](std::size_t) { ran = true; });
    // The time limit turns a round that starts only at Finish into a failure instead of an endless
    // wait.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ran && std::chrono::steady_clock::now() < giveUpAt) std::this_thread::yield();
    EXPECT_TRUE(ran.load()) << "the round waited for its Finish";
    round.Finish();
}

}  // namespace
}  // namespace sorvane
