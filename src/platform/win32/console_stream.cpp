/*
 * Collects UTF-8 output in Pending_ and writes it out at a newline, a flush or the end. The stream
 * buffer sets up no put area, so characters arrive through overflow or xsputn, and both lead to
 * WriteOut. A character split between two writes stays in Pending_ until its remaining bytes come,
 * or until a final write sends it as it is.
 */
#include "platform/win32/console_stream.h"

#include "platform/win32/wide_string.h"

namespace sorvane {
namespace {

bool IsUsable(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }

// Bytes at the end of Text that begin a UTF-8 sequence not yet complete.
size_t CutSequenceLength(const std::string& text) {
    // Walks back to the last lead byte, at most four bytes. Text ending in E3 81 gives back 2 and
    // need 3, so 2 bytes are held; with E3 81 82 both are 3 and nothing is.
    size_t back = 0;
    while (back < text.size() && back < 4) {
        const auto byte = static_cast<unsigned char>(text[text.size() - 1 - back]);
        ++back;
        if ((byte & 0xC0) != 0x80) {  // a lead byte or ASCII
            const size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return need > back ? back : 0;
        }
    }
    // No lead byte within reach: such bytes can't be completed by later ones, so they are not held
    // back.
    return 0;
}

}  // namespace

TConsoleStream::TConsoleStream(DWORD StdHandle)
    : Handle_(GetStdHandle(StdHandle)), IsConsole_(false), Pending_(), Stream_(this) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, which tells a console from a file or pipe.
    IsConsole_ = IsUsable(Handle_) && GetConsoleMode(Handle_, &mode);
}

TConsoleStream::~TConsoleStream() { WriteOut(true); }

TConsoleStream::int_type TConsoleStream::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        Pending_.push_back(traits_type::to_char_type(c));
        if (c == '\n') WriteOut(false);
    }
    // Turns eof into another value, as returning eof would report a failure to the stream.
    return traits_type::not_eof(c);
}

std::streamsize TConsoleStream::xsputn(const char* s, std::streamsize n) {
    Pending_.append(s, static_cast<size_t>(n));
    // One newline anywhere sends everything waiting: "a\nb" goes out whole, not just up to the
    // newline.
    if (Pending_.find('\n') != std::string::npos) WriteOut(false);
    return n;
}

int TConsoleStream::sync() {
    WriteOut(false);
    return 0;
}

void TConsoleStream::WriteOut(bool Final) {
    if (Pending_.empty()) return;
    if (!IsUsable(Handle_)) {
        Pending_.clear();
        return;
    }
    const size_t keep = Final ? 0 : CutSequenceLength(Pending_);
    const std::string ready = Pending_.substr(0, Pending_.size() - keep);
    Pending_.erase(0, ready.size());
    DWORD written = 0;
    if (IsConsole_) {
        const std::wstring wide = Utf8ToWideForDisplay(ready);
        WriteConsoleW(Handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(Handle_, ready.data(), static_cast<DWORD>(ready.size()), &written, nullptr);
    }
}

void AttachParentConsole() {
    if (IsUsable(GetStdHandle(STD_OUTPUT_HANDLE))) return;  // redirected: keep it
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (!IsUsable(out)) return;
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    // An error stream already redirected is kept; otherwise both standard handles share this one,
    // which therefore stays open.
    if (!IsUsable(GetStdHandle(STD_ERROR_HANDLE))) SetStdHandle(STD_ERROR_HANDLE, out);
}

}  // namespace sorvane
