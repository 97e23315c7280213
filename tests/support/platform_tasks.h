#pragma once
// The task threads of the platform the tests run on.
#ifdef _WIN32
#include "platform/win32/thread_tasks.h"
#else
#include "platform/posix/thread_tasks.h"
#endif
