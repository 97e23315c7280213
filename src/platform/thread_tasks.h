#pragma once
// The task threads of the platform the program is built for: one
// declaration, one implementation in each platform's folder.
#include <cstddef>

#include "document/parallel_tasks.h"

namespace sorvane {

// The processor's threads, at most 8: more do not pay for their start on the
// few files a load splits into.
unsigned TaskThreadsToUse();

// Runs the tasks on up to TaskThreadsToUse() threads, this one among them;
// each thread takes the next task not yet taken. The threads are started on
// first use and wait for the next round until the program ends. A task may
// run a round of its own, and several threads may run rounds at once.
void RunTasksOnThreads(std::size_t Count, const TTask& Task);
// Rounds on the same threads that run beside their caller (TTaskRound).
TRoundStarter RoundsOnThreads();

// Hands RunTasksOnThreads and RoundsOnThreads to the core (on Linux with the allocator set up
// for it); once, before anything is read.
void UseTaskThreads();

}  // namespace sorvane
