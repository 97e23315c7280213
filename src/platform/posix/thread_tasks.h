#pragma once
#include <cstddef>

#include "document/parallel_tasks.h"

namespace sorvane {

// The processor's threads, at most 8: more do not pay for their start on the
// few files a load splits into.
unsigned TaskThreadsToUse();

// Runs the tasks on up to TaskThreadsToUse() threads, this one among them;
// each thread takes the next task not yet taken. The other threads are
// started on first use and wait for the next round until the program ends.
void RunTasksOnThreads(std::size_t Count, const TTask& Task);

// Hands RunTasksOnThreads to the core, with the allocator set up for it;
// once, before anything is read.
void UseTaskThreads();

}  // namespace sorvane
