#pragma once
#include <windows.h>

#include <string>

namespace sorvane {

// A mutex that the programs of one logon session share by its name, waited
// for and held until destroyed. Threads and programs alike wait for each
// other, but not for ever: one that holds it longer than WaitMs makes the
// constructor throw std::runtime_error saying that Held (what the mutex
// guards, as the user knows it) is in use. A program that ended while holding
// it hands it on to the next one waiting. Held by the thread that made it:
// it is let go on that thread. When the system gives no mutex of that name
// or cannot wait for it, none is held, as a lock file that cannot be made is
// none.
class TNamedMutex {
public:
    TNamedMutex(const std::wstring& Name, const std::string& Held, int WaitMs);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;
    bool Held() const { return Handle_ != nullptr; }

private:
    HANDLE Handle_;
};

}  // namespace sorvane
