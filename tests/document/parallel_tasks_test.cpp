#include "document/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/thread_tasks.h"

namespace sorvane {
namespace {

class ParallelTasksTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) SetTaskRunner(&RunTasksOnThreads, TaskThreadsToUse());
    }
    void TearDown() override { SetTaskRunner(nullptr, 1); }
};

TEST_P(ParallelTasksTest, RunsEveryTaskOnce) {
    std::vector<std::atomic<int>> runs(1000);
    RunTasks(runs.size(), [&](std::size_t i) { ++runs[i]; });
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
}

TEST_P(ParallelTasksTest, ThrowsTheFaultOfTheLowestTaskOnceAllHaveRun) {
    std::atomic<int> ran{0};
    try {
        RunTasks(64, [&](std::size_t i) {
            ++ran;
            if (i == 40 || i == 7) throw std::runtime_error("task " + std::to_string(i));
        });
        ADD_FAILURE() << "no fault";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 7");
    }
    EXPECT_EQ(ran.load(), 64);
}

INSTANTIATE_TEST_SUITE_P(Runner, ParallelTasksTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Threads" : "ThisThread"; });

}  // namespace
}  // namespace sorvane
