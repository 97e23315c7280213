// Run once before the window tests under Wine; does nothing on Windows.
// - Wine has no ＭＳ Ｐゴシック, so it is told to draw that face with
//   IPAPGothic (fonts-ipafont-gothic), which has the same metrics.
// - Xvfb has no window manager: a window that Wine leaves to one waits two
//   seconds for it on every close. Wine manages the windows itself instead.
// Wine reads both when a process starts, so a process of its own writes them.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool SetText(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                 &handle, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    if (rc != ERROR_SUCCESS)
        std::fprintf(stderr, "cannot write HKCU\\%ls: error %ld\n", key, static_cast<long>(rc));
    return rc == ERROR_SUCCESS;
}

}  // namespace

int main() {
    if (!RunsUnderWine()) return 0;
    const bool fonts = SetText(L"Software\\Wine\\Fonts\\Replacements", L"ＭＳ Ｐゴシック", L"IPAPGothic");
    const bool managed = SetText(L"Software\\Wine\\X11 Driver", L"Managed", L"N");
    return fonts && managed ? 0 : 1;
}
