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
// first use and wait for the next round until the program ends.
void RunTasksOnThreads(std::size_t Count, const TTask& Task);

// Hands RunTasksOnThreads to the core (on Linux with the allocator set up
// for it); once, before anything is read.
void UseTaskThreads();

}  // namespace sorvane
