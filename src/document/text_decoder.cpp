#include "document/text_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "document/read_error.h"

namespace sorvane {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

bool StartsWithUtf8Bom(std::string_view bytes) { return bytes.substr(0, 3) == kUtf8Bom; }

bool HasNonAscii(std::string_view bytes) {
    // eight bytes at a time: files are mostly ASCII
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull) return true;
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return true;
    }
    return false;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) { ++i; continue; }
        int extra = 0;
        unsigned int cp = 0;
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1Fu; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0Fu; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07u; }
        else return false;
        if (i + static_cast<std::size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

namespace {

// Code page 932 leaves bytes below 0x80 as they are in ASCII, and a lead byte
// (0x81..0x9F, 0xE0..0xFC) always takes the next byte with it, even one
// below 0x80. A run of characters from the first byte at or above 0x80 to the
// next ASCII byte that is no trail byte is therefore all that needs the
// converter. The platforms' converters cost tens of instructions a byte and
// more a call, and most bytes of a voicebank or plug-in file are ASCII: the
// runs go through them together, in one call, and the ASCII around them is
// copied.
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

// UTF-8 of the code points; throws as for a text that is no code page 932
// when one is none (a surrogate, or beyond U+10FFFF).
std::size_t CheckedUtf8Size(const std::u32string& points) {
    std::size_t size = 0;
    for (const char32_t c : points) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) throw std::runtime_error("invalid Shift_JIS text");
        size += Utf8Size(c);
    }
    return size;
}

std::string Utf8Of(const std::u32string& points) {
    std::string out(CheckedUtf8Size(points), '\0');
    char* put = out.data();
    for (const char32_t c : points) put = PutUtf8(c, put);
    return out;
}

}  // namespace

std::string TTextDecoder::Cp932ToUtf8(std::string_view bytes) const {
    // Where the runs lie; places fit 32 bits, as the text files' lines do.
    struct TRun {
        std::uint32_t At, End;
    };
    if (bytes.size() > UINT32_MAX) return Utf8Of(Cp932ToCodePoints(bytes));
    std::vector<TRun> places;
    std::size_t runBytes = 0;
    for (std::size_t at = AsciiEnd(bytes, 0); at < bytes.size(); at = AsciiEnd(bytes, at)) {
        const std::size_t end = RunEnd(bytes, at);
        places.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end)});
        runBytes += end - at;
        at = end;
    }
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
    const std::u32string points = Cp932ToCodePoints(runs);
    const std::size_t breaks = static_cast<std::size_t>(std::count(points.begin(), points.end(), U'\n'));
    if (breaks != places.size()) return Utf8Of(Cp932ToCodePoints(bytes));  // a converter that makes LFs of its own
    std::string out(bytes.size() - runBytes + CheckedUtf8Size(points) - breaks, '\0');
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

bool IsUtf8Text(std::string_view bytes, bool nonAscii, bool hadBom, bool utf8Hint) {
    return hadBom || utf8Hint || (nonAscii && IsValidUtf8(bytes));
}

namespace {

int LowestBit(std::uint64_t bits) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(bits);
#else
    int n = 0;
    while ((bits & 1u) == 0) {
        bits >>= 1;
        ++n;
    }
    return n;
#endif
}

}  // namespace

// Eight bytes at a time, in little-endian order so that the lowest bit is the first byte.
std::size_t NextLineBreak(std::string_view bytes, std::size_t from) {
    const std::size_t n = bytes.size();
    std::size_t i = from;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        const std::uint64_t bits = BytesEqualBits(word, '\n', '\r');
        if (bits != 0) return i + static_cast<std::size_t>(LowestBit(bits) / 8);
    }
    while (i < n && bytes[i] != '\n' && bytes[i] != '\r') ++i;
    return i;
}

namespace {

// Lines of the files read are seldom shorter; a guess too high only leaves
// room unused, one too low grows the list once or twice.
constexpr std::size_t kTypicalLineBytes = 12;

[[noreturn]] void ThrowNotShiftJis(const std::string& path, int number) {
    throw ReadError(path, number, std::string(), std::string(),
                    "\"" + path + "\" の " + std::to_string(number) + " 行目は Shift_JIS の文字として読めません。");
}

// The whole text failed to convert: the first line that fails alone is the one to name.
[[noreturn]] void ThrowFirstBadLine(const std::string& path, std::string_view bytes, const TTextDecoder& decoder) {
    int number = 0;
    int bad = 0;
    ForEachLine(bytes, [&](std::size_t at, std::size_t size) {
        ++number;
        const std::string_view line = bytes.substr(at, size);
        if (bad != 0 || !HasNonAscii(line)) return;
        try {
            decoder.Cp932ToUtf8(line);
        } catch (const std::exception&) {
            bad = number;
        }
    });
    ThrowNotShiftJis(path, bad != 0 ? bad : number);
}

// Offsets are kept in 32 bits; no text file that the program reads comes near.
constexpr std::size_t kMaxFileBytes = 0xFFFFFFFFu;

[[noreturn]] void ThrowTooLarge(const std::string& path) {
    throw ReadError(path, 0, std::string(), std::string(), "\"" + path + "\" は大きすぎて読めません。");
}

}  // namespace

TTextFile DecodeTextFile(const std::string& path, std::string bytes, const TTextDecoder& decoder, bool utf8Hint) {
    TTextFile file;
    file.Path = path;
    if (bytes.size() >= kMaxFileBytes) ThrowTooLarge(path);
    std::string_view raw(bytes);
    std::size_t skip = 0;
    if (StartsWithUtf8Bom(raw)) {
        file.HadBom = true;
        skip = 3;
        raw.remove_prefix(3);
    }
    const bool nonAscii = HasNonAscii(raw);
    const bool utf8 = IsUtf8Text(raw, nonAscii, file.HadBom, utf8Hint);
    file.Encoding = utf8 ? TTextEncoding::Utf8 : TTextEncoding::ShiftJis;
    if (utf8 || !nonAscii) {
        file.Lines_.reserve(raw.size() / kTypicalLineBytes + 1);
        ForEachLine(raw, [&](std::size_t at, std::size_t size) {
            const auto a = static_cast<std::uint32_t>(at + skip);
            file.Lines_.push_back({a, static_cast<std::uint32_t>(size), 0, TTextFile::kRawIsText});
        });
        file.Decoded_ = std::make_shared<const std::string>(std::move(bytes));
        file.Bytes_ = file.Decoded_;
        return file;
    }
    std::string text;
    try {
        text = decoder.Cp932ToUtf8(raw);
    } catch (const std::exception&) {
        ThrowFirstBadLine(path, raw, decoder);
    }
    if (text.size() >= kMaxFileBytes) ThrowTooLarge(path);
    file.Lines_.reserve(raw.size() / kTypicalLineBytes + 1);
    // The bytes of a line without non-ASCII bytes are its text; only the
    // others are kept, one after the other.
    std::string differing;
    ForEachLine(raw, [&](std::size_t at, std::size_t size) {
        const std::string_view line = raw.substr(at, size);
        if (!HasNonAscii(line)) {
            file.Lines_.push_back({0, 0, 0, TTextFile::kRawIsText});
            return;
        }
        file.Lines_.push_back({0, 0, static_cast<std::uint32_t>(differing.size()), static_cast<std::uint32_t>(size)});
        differing += line;
    });
    std::size_t index = 0;
    ForEachLine(text, [&](std::size_t at, std::size_t size) {
        if (index < file.Lines_.size()) {
            file.Lines_[index].TextAt = static_cast<std::uint32_t>(at);
            file.Lines_[index].TextSize = static_cast<std::uint32_t>(size);
        }
        ++index;
    });
    // a converter that changed the line breaks would pair lines wrongly
    if (index != file.Lines_.size()) ThrowFirstBadLine(path, raw, decoder);
    file.Decoded_ = std::make_shared<const std::string>(std::move(text));
    file.Bytes_ = std::make_shared<const std::string>(std::move(differing));
    return file;
}

}  // namespace sorvane
