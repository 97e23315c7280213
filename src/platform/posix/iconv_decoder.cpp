#include "platform/posix/iconv_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace sorvane {

namespace {

// One converter for one text, closed however the conversion ends.
class TConverter {
public:
    TConverter() : Cd_(iconv_open("UTF-8", "CP932")) {
        if (Cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: CP932 is not available");
    }
    ~TConverter() { iconv_close(Cd_); }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;
    iconv_t Get() const { return Cd_; }

private:
    iconv_t Cd_;
};

}  // namespace

namespace {

// Code page 932 leaves bytes below 0x80 as they are in ASCII, and a lead byte
// (0x81..0x9F, 0xE0..0xFC) always takes the next byte with it, even one
// below 0x80. A run of characters from the first byte at or above 0x80 to the
// next ASCII byte that is no trail byte is therefore all that needs the
// converter; glibc's converter costs tens of instructions a byte, and most
// bytes of a voicebank or plug-in file are ASCII.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::size_t RunEnd(std::string_view bytes, std::size_t at) {
    while (at < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        if (c < 0x80) break;
        at += IsLeadByte(c) ? 2 : 1;
    }
    return at < bytes.size() ? at : bytes.size();
}

[[noreturn]] void ThrowConversion(int err) {
    throw std::runtime_error(err == EILSEQ || err == EINVAL ? "invalid Shift_JIS text" : "Shift_JIS conversion failed");
}

// Converts one run into out at used, growing out as needed.
void ConvertRun(iconv_t cd, std::string_view run, std::string& out, size_t& used) {
    char* in = const_cast<char*>(run.data());
    size_t inLeft = run.size();
    while (true) {
        char* dst = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
        const int err = errno;
        used = static_cast<size_t>(dst - out.data());
        if (rc != static_cast<size_t>(-1)) return;
        if (err != E2BIG) ThrowConversion(err);
        out.resize(out.size() * 2);
    }
}

}  // namespace

std::string TIconvDecoder::Cp932ToUtf8(std::string_view bytes) const {
    TConverter cd;
    // Kanji and kana take two bytes and become three: half as much again
    // fits a Japanese text; the rare half-width kana grow the buffer.
    std::string out(bytes.size() + bytes.size() / 2 + 16, '\0');
    size_t used = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t ascii = at;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
        if (ascii > at) {
            if (out.size() - used < ascii - at) out.resize(out.size() * 2 + (ascii - at));
            bytes.copy(out.data() + used, ascii - at, at);
            used += ascii - at;
        }
        if (ascii == bytes.size()) break;
        const std::size_t end = RunEnd(bytes, ascii);
        ConvertRun(cd.Get(), bytes.substr(ascii, end - ascii), out, used);
        at = end;
    }
    out.resize(used);
    return out;
}

}  // namespace sorvane
