#include "platform/win32/wine_paths.h"

#include <windows.h>

#include "platform/win32/wide_string.h"

namespace sorvane {
namespace {

// Wine's own export: the DOS form of a Unix path, allocated on the process
// heap; nullptr when it cannot be mapped.
using TWineGetDosFileName = WCHAR*(CDECL*)(LPCSTR);

TWineGetDosFileName WineGetDosFileName() {
    static const auto call = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel ? reinterpret_cast<TWineGetDosFileName>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")))
                      : nullptr;
    }();
    return call;
}

bool IsAbsoluteUnixPath(const std::string& Path) {
    // "//server/share" is a network path of Windows itself.
    return Path.size() > 1 && Path[0] == '/' && Path[1] != '/';
}

}  // namespace

bool RunsUnderWine() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel && GetProcAddress(kernel, "wine_get_unix_file_name") && WineGetDosFileName();
}

std::string DosPathUnderWine(const std::string& Path) {
    const TWineGetDosFileName toDos = WineGetDosFileName();
    if (!toDos || !IsAbsoluteUnixPath(Path)) return Path;
    // Wine reads the name in the Unix file names' encoding, UTF-8 on the
    // systems that host a Windows plug-in this way.
    WCHAR* dos = toDos(Path.c_str());
    if (!dos) return Path;
    std::string mapped;
    try {
        mapped = WideToUtf8(dos);
    } catch (...) {
        mapped = Path;
    }
    HeapFree(GetProcessHeap(), 0, dos);
    return mapped.empty() ? Path : mapped;
}

}  // namespace sorvane
