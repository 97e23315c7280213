#include "platform/win32/named_mutex.h"

#include <stdexcept>

namespace sorvane {

TNamedMutex::TNamedMutex(const std::wstring& Name, const std::string& Held, int WaitMs) : Handle_(nullptr) {
    const HANDLE h = CreateMutexW(nullptr, FALSE, Name.c_str());
    if (!h) return;
    // Abandoned: the program that held it has ended. Each of its writes
    // landed whole, so the next one goes on from there.
    const DWORD waited = WaitForSingleObject(h, static_cast<DWORD>(WaitMs));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        Handle_ = h;
        return;
    }
    CloseHandle(h);
    if (waited == WAIT_TIMEOUT)
        throw std::runtime_error(Held + " を他のプログラムが使い続けています。しばらくしてからやり直してください。");
}

TNamedMutex::~TNamedMutex() {
    if (!Handle_) return;
    ReleaseMutex(Handle_);
    CloseHandle(Handle_);
}

}  // namespace sorvane
