// Run once before the window tests under Wine: Wine has no ＭＳ Ｐゴシック,
// so it is told to draw that face with IPAPGothic (fonts-ipafont-gothic),
// which has the same metrics. Does nothing on Windows. The replacement is read
// when a process starts, so it must be written by a process of its own.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

int main() {
    if (!RunsUnderWine()) return 0;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", 0,
                                 nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        const std::wstring face = L"IPAPGothic";
        rc = RegSetValueExW(key, L"ＭＳ Ｐゴシック", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(face.c_str()),
                            static_cast<DWORD>((face.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot write the font replacement: error %ld\n", static_cast<long>(rc));
        return 1;
    }
    return 0;
}
