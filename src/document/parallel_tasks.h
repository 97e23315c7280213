#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace sorvane {

// Work that splits into independent tasks (the voicebank's oto.ini files)
// may run them on several threads. Threads are the platform's business: its
// entry point hands a runner over once before anything is read. Without one,
// every task runs on the calling thread, in order.
using TTask = std::function<void(std::size_t Index)>;
// Runs Task(0) .. Task(Count - 1), each once, and returns when all have run.
// The tasks it is given never throw. A task may run a round of its own, and
// two threads may run rounds at the same time.
using TTaskRunner = std::function<void(std::size_t Count, const TTask& Task)>;

// A runner's rounds that run beside the caller's own work: Start hands the
// tasks to its threads and returns at once with the round; Finish runs on
// the calling thread what no thread has taken yet, returns once every task
// has run and ends the round. Task outlives the round.
struct TRoundStarter {
    std::function<void*(std::size_t Count, const TTask& Task)> Start;
    std::function<void(void* Round)> Finish;
};

// Threads is how many the runner uses at most (at least 1). Without Rounds
// a round beside the caller runs its tasks through Runner when finished.
void SetTaskRunner(TTaskRunner Runner, unsigned Threads, TRoundStarter Rounds = {});
// 1 while no runner is set.
unsigned TaskThreads();

// Runs the tasks through the runner (on this thread when there is none or a
// single task). An exception in a task does not stop the others; the one of
// the lowest index is thrown once all have run.
void RunTasks(std::size_t Count, const TTask& Task);

// Tasks started here that run while the caller goes on with other work.
// Finish waits for them, taking on this thread those no thread has begun,
// and throws as RunTasks does. A round left unfinished is finished by the
// destructor, which drops the tasks' exceptions.
class TTaskRound {
public:
    TTaskRound(std::size_t Count, TTask Task);
    ~TTaskRound();
    TTaskRound(const TTaskRound&) = delete;
    TTaskRound& operator=(const TTaskRound&) = delete;

    void Finish();

private:
    void Wait();

    TTask Task_;
    std::vector<std::exception_ptr> Errors_;
    TTask Guarded_;
    std::function<void(void*)> Finish_;  // of the runner that started it
    void* Round_ = nullptr;  // the runner's, while its threads may run the tasks
    bool Started_ = false;   // by a runner that takes rounds
    bool Finished_ = false;
};

}  // namespace sorvane
