#pragma once
#include <cstddef>
#include <functional>

namespace sorvane {

// Work that splits into independent tasks (the voicebank's oto.ini files)
// may run them on several threads. Threads are the platform's business: its
// entry point hands a runner over once before anything is read. Without one,
// every task runs on the calling thread, in order.
using TTask = std::function<void(std::size_t Index)>;
// Runs Task(0) .. Task(Count - 1), each once, and returns when all have run.
// The tasks it is given never throw.
using TTaskRunner = std::function<void(std::size_t Count, const TTask& Task)>;

// Threads is how many the runner uses at most (at least 1).
void SetTaskRunner(TTaskRunner Runner, unsigned Threads);
// 1 while no runner is set.
unsigned TaskThreads();

// Runs the tasks through the runner (on this thread when there is none or a
// single task). An exception in a task does not stop the others; the one of
// the lowest index is thrown once all have run.
void RunTasks(std::size_t Count, const TTask& Task);

}  // namespace sorvane
