#include "platform/win32/wine_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/wide_string.h"

namespace sorvane {
namespace {

// Wine's other direction, to find the Unix name of a folder of the C: drive.
std::string UnixNameOf(const std::wstring& Dos) {
    using TToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<TToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::string();
    char* unix = toUnix(Dos.c_str());
    std::string name = unix ? unix : "";
    if (unix) HeapFree(GetProcessHeap(), 0, unix);
    return name;
}

TEST(WinePaths, WindowsPathsAndRelativeOnesStayAsWritten) {
    for (const char* path : {"C:\\UTAU\\voice\\bank", "voice/bank", "//server/share/bank", "", "/"})
        EXPECT_EQ(path, DosPathUnderWine(path)) << path;
}

TEST(WinePaths, AUnixPathBecomesTheDosFormThatMapsIt) {
    if (!RunsUnderWine()) GTEST_SKIP() << "Windows itself hands no Unix paths";
    // Not there, with a blank and Japanese letters: the form is still known.
    const std::string mapped = DosPathUnderWine("/tmp/sorvane 歌/oto dir");
    ASSERT_GE(mapped.size(), 3u);
    EXPECT_EQ(":\\", mapped.substr(1, 2)) << mapped;
    EXPECT_EQ("\\tmp\\sorvane 歌\\oto dir", mapped.substr(2)) << mapped;

    // A folder of the C: drive comes back on C:, not on the drive of "/".
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    ASSERT_GT(length, 3u);
    std::wstring folder(temp, length - 1);  // without the closing backslash
    ASSERT_EQ(L'C', towupper(folder[0])) << WideToUtf8(folder);
    const std::string unix = UnixNameOf(folder);
    ASSERT_EQ('/', unix.empty() ? '?' : unix[0]) << unix;
    const std::string back = DosPathUnderWine(unix);
    EXPECT_EQ(0, _wcsicmp(folder.c_str(), Utf8ToWide(back).c_str())) << unix << " -> " << back;
}

}  // namespace
}  // namespace sorvane
