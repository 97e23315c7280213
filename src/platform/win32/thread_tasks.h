#pragma once
#include <cstddef>

#include "document/parallel_tasks.h"

namespace sorvane {

// The processors, at most 8: more do not pay for their start on the few
// files a load splits into.
unsigned TaskThreadsToUse();

// Runs the tasks on up to TaskThreadsToUse() threads, this one among them;
// each thread takes the next task not yet taken.
void RunTasksOnThreads(std::size_t Count, const TTask& Task);

// Hands RunTasksOnThreads to the core; once, before anything is read.
void UseTaskThreads();

}  // namespace sorvane
