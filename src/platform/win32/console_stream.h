#pragma once
#include <windows.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace sorvane {

// An output stream of UTF-8 text onto a standard handle. A console gets the
// text as UTF-16 through WriteConsoleW, so Japanese shows whatever the
// console's code page; a file or pipe gets the UTF-8 bytes unchanged. With
// no handle at all (a window program started without a console) the text is
// dropped.
class TConsoleStream : public std::streambuf {
public:
    explicit TConsoleStream(DWORD StdHandle);
    ~TConsoleStream() override;
    TConsoleStream(const TConsoleStream&) = delete;
    TConsoleStream& operator=(const TConsoleStream&) = delete;

    std::ostream& Stream() { return Stream_; }
    // Writes what waits, a cut sequence too: the process is about to end.
    void Finish() { WriteOut(true); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void WriteOut(bool Final);

    HANDLE Handle_;
    bool IsConsole_;
    std::string Pending_;  // bytes not yet written; a cut UTF-8 sequence waits here
    std::ostream Stream_;
};

// A program built for the window subsystem has no console of its own; when
// it was started from one, its output goes there. Call before the streams
// are made.
void AttachParentConsole();

}  // namespace sorvane
