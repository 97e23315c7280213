#include "platform/posix/iconv_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane {

namespace {

// One converter for one text, closed however the conversion ends.
class TConverter {
public:
    explicit TConverter(const char* to) : Cd_(iconv_open(to, "CP932")) {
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

// The whole of In converted to the code's units (UTF-8 bytes, or the
// code points of "WCHAR_T"); the output grows as needed.
template <typename Unit>
std::basic_string<Unit> Convert(std::string_view in, const char* to) {
    TConverter cd(to);
    // Kanji and kana take two bytes and become three in UTF-8 and one unit
    // in code points: half as much again fits a Japanese text; the rare
    // half-width kana grow the buffer.
    std::basic_string<Unit> out(in.size() + in.size() / 2 + 16, Unit());
    char* src = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    size_t used = 0;  // in bytes
    while (true) {
        char* dst = reinterpret_cast<char*>(out.data()) + used;
        size_t outLeft = out.size() * sizeof(Unit) - used;
        const size_t rc = iconv(cd.Get(), &src, &inLeft, &dst, &outLeft);
        const int err = errno;
        used = static_cast<size_t>(dst - reinterpret_cast<char*>(out.data()));
        if (rc != static_cast<size_t>(-1)) break;
        if (err != E2BIG) {
            throw std::runtime_error(err == EILSEQ || err == EINVAL ? "invalid Shift_JIS text"
                                                                     : "Shift_JIS conversion failed");
        }
        out.resize(out.size() * 2);
    }
    out.resize(used / sizeof(Unit));
    return out;
}

std::string ConvertWhole(std::string_view in) { return Convert<char>(in, "UTF-8"); }

// glibc converts code page 932 to its code points in one step and code
// points to UTF-8 in another, which costs more than the first; the code
// points are few and written out here instead.
std::size_t Utf8Size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

char* PutUtf8(char32_t c, char* put) {
    if (c < 0x80) {
        *put++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *put++ = static_cast<char>(0xC0 | (c >> 6));
        *put++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *put++ = static_cast<char>(0xE0 | (c >> 12));
        *put++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *put++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *put++ = static_cast<char>(0xF0 | (c >> 18));
        *put++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *put++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *put++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return put;
}

bool IsCodePoint(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

std::u32string CodePoints(std::string_view in) {
    static_assert(sizeof(wchar_t) == sizeof(char32_t), "WCHAR_T gives 32-bit code points");
    const std::basic_string<wchar_t> wide = Convert<wchar_t>(in, "WCHAR_T");
    std::u32string points(wide.size(), U'\0');
    std::memcpy(points.data(), wide.data(), wide.size() * sizeof(char32_t));
    return points;
}

}  // namespace

std::string TIconvDecoder::Cp932ToUtf8(std::string_view bytes) const {
    // Where the runs lie; places fit 32 bits, as the text files' lines do.
    struct TRun {
        std::uint32_t At, End;
    };
    if (bytes.size() > UINT32_MAX) return ConvertWhole(bytes);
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
    const std::u32string points = CodePoints(runs);
    std::size_t size = bytes.size() - runBytes;
    std::size_t breaks = 0;
    for (const char32_t c : points) {
        if (!IsCodePoint(c)) throw std::runtime_error("invalid Shift_JIS text");
        size += Utf8Size(c);
        breaks += c == U'\n' ? 1 : 0;
    }
    if (breaks != places.size()) return ConvertWhole(bytes);  // a converter that makes LFs of its own
    std::string out(size - breaks, '\0');
    put = out.data();
    std::size_t from = 0;  // in bytes
    const char32_t* next = points.data();
    for (const TRun& r : places) {
        std::memcpy(put, bytes.data() + from, r.At - from);
        put += r.At - from;
        for (; *next != U'\n'; ++next) put = PutUtf8(*next, put);
        ++next;
        from = r.End;
    }
    std::memcpy(put, bytes.data() + from, bytes.size() - from);
    return out;
}

}  // namespace sorvane
