#include "platform/posix/iconv_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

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
// converter. glibc's converter costs tens of instructions a byte and more a
// call, and most bytes of a voicebank or plug-in file are ASCII: the runs go
// through it together, in one call, and the ASCII around them is copied.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The end of the ASCII bytes from At on, eight at a time.
std::size_t AsciiEnd(std::string_view bytes, std::size_t at) {
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        if (word & 0x8080808080808080ull) break;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
    return at;
}

std::size_t RunEnd(std::string_view bytes, std::size_t at) {
    while (at < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        if (c < 0x80) break;
        at += IsLeadByte(c) ? 2 : 1;
    }
    return at < bytes.size() ? at : bytes.size();
}

// Calls OnAscii(at, end) and OnRun(at, end) for the pieces of Bytes in order.
template <typename OnAscii, typename OnRun>
void ForEachPiece(std::string_view bytes, const OnAscii& onAscii, const OnRun& onRun) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t ascii = AsciiEnd(bytes, at);
        if (ascii > at) onAscii(at, ascii);
        if (ascii == bytes.size()) break;
        const std::size_t end = RunEnd(bytes, ascii);
        onRun(ascii, end);
        at = end;
    }
}

// The whole of In converted; the output grows as needed.
std::string Convert(std::string_view in) {
    TConverter cd;
    // Kanji and kana take two bytes and become three: half as much again
    // fits a Japanese text; the rare half-width kana grow the buffer.
    std::string out(in.size() + in.size() / 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    size_t used = 0;
    while (true) {
        char* dst = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t rc = iconv(cd.Get(), &src, &inLeft, &dst, &outLeft);
        const int err = errno;
        used = static_cast<size_t>(dst - out.data());
        if (rc != static_cast<size_t>(-1)) break;
        if (err != E2BIG) {
            throw std::runtime_error(err == EILSEQ || err == EINVAL ? "invalid Shift_JIS text"
                                                                     : "Shift_JIS conversion failed");
        }
        out.resize(out.size() * 2);
    }
    out.resize(used);
    return out;
}

}  // namespace

std::string TIconvDecoder::Cp932ToUtf8(std::string_view bytes) const {
    // Where the runs lie; places fit 32 bits, as the text files' lines do.
    struct TRun {
        std::uint32_t At, End;
    };
    if (bytes.size() > UINT32_MAX) return Convert(bytes);
    std::vector<TRun> places;
    std::size_t runBytes = 0;
    ForEachPiece(
        bytes, [](std::size_t, std::size_t) {},
        [&](std::size_t at, std::size_t end) {
            places.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end)});
            runBytes += end - at;
        });
    if (places.empty()) return std::string(bytes);
    // The runs, each closed by an LF: no character of code page 932 becomes
    // one, so the converted runs part at the same places.
    std::string runs(runBytes + places.size(), '\0');
    char* put = runs.data();
    for (const TRun& r : places) {
        std::memcpy(put, bytes.data() + r.At, r.End - r.At);
        put += r.End - r.At;
        *put++ = '\n';
    }
    const std::string converted = Convert(runs);
    if (static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '\n')) != places.size()) {
        return Convert(bytes);  // a converter that makes LFs of its own: the whole text, as it is
    }
    std::string out(bytes.size() - runBytes + converted.size() - places.size(), '\0');
    put = out.data();
    std::size_t from = 0;  // in bytes
    const char* next = converted.data();
    for (const TRun& r : places) {
        std::memcpy(put, bytes.data() + from, r.At - from);
        put += r.At - from;
        const char* const lf = static_cast<const char*>(std::memchr(next, '\n', converted.data() + converted.size() - next));
        std::memcpy(put, next, static_cast<std::size_t>(lf - next));
        put += lf - next;
        next = lf + 1;
        from = r.End;
    }
    std::memcpy(put, bytes.data() + from, bytes.size() - from);
    return out;
}

}  // namespace sorvane
