#include "platform/posix/posix_command.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/ini_file_store.h"
#include "app/stream_ui.h"
#include "platform/posix/iconv_decoder.h"
#include "platform/posix/large_pages.h"
#include "platform/posix/settings_path.h"
#include "platform/thread_tasks.h"

#if defined(__SANITIZE_ADDRESS__)
#define SORVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVANE_LEAK_CHECKED 1
#endif
#endif

namespace sorvane {

namespace {

// The streams are flushed already; stdio's buffers are flushed here too,
// then the process ends without running destructors or joining the task
// threads.
[[noreturn]] void EndProcessNow(int Status) {
    std::fflush(nullptr);
    std::_Exit(Status);
}

// Each arena grows, and is trimmed, with 1 MB to spare instead of 128 KB:
// the load's pieces on the task threads then grow their arenas a few times
// instead of a few pages at a time (each growth a system call that changes
// the process's mappings) and no longer hand back pages the next piece
// faults in again. A fresh run of 10,000 notes: 3-4 ms less, at most 2 MB
// more at its peak.
void SetUpAllocator() {
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, 1024 * 1024);
#endif
}

// From here on freed blocks stay with the process, to be handed out again
// without the system mapping and clearing fresh pages for each: blocks of up
// to 4 MB come from the heap, which is no longer trimmed. Blocks larger than
// that keep their own mappings: held in the heap, a song of a million notes
// peaked 5 % higher (4 MB: 1 %).
void KeepFreedMemory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

}  // namespace

int RunPosixCommand(int Argc, char** Argv, const std::function<void(TCommandPlatform&)>& AddWindow) {
    // Arguments arrive in the locale's encoding, which is UTF-8 on the systems this build is for.
    const std::vector<std::string> args(Argv + (Argc > 0 ? 1 : 0), Argv + Argc);
    SetUpAllocator();
    UseTaskThreads();
#ifndef SORVANE_LEAK_CHECKED
    // The leak check sees only what comes from the allocator.
    UseLargePages();
#endif
    TStreamUi ui(std::cerr);
    TIconvDecoder decoder;
    TCommandPlatform platform;
    platform.MakeDefaultStore = [] { return std::make_unique<TIniFileStore>(DefaultSettingsPath()); };
    platform.Ui = &ui;
    platform.Decoder = &decoder;
    platform.Out = &std::cout;
    platform.Err = &std::cerr;
#ifndef SORVANE_LEAK_CHECKED
    platform.EndProcess = &EndProcessNow;
#endif
    platform.KeepFreedMemory = &KeepFreedMemory;
    if (AddWindow) AddWindow(platform);
    return RunCommand(args, platform);
}

}  // namespace sorvane
