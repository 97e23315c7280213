#include "document/text_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/parallel_tasks.h"
#include "document/read_error.h"

namespace sorvane {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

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
        if (c < 0x80) {
            i = AsciiEnd(bytes, i + 1);
            continue;
        }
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

namespace {

// Where a block of 64 bytes holds line feeds, carriage returns and non-ASCII
// bytes: bit K for byte K.
struct TBlockBits {
    std::uint64_t Lf = 0, Cr = 0, High = 0;
};

#if defined(__SSE2__)
// Sixteen bytes compared at once.
std::uint64_t Bits16(__m128i m, int k) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(m))} << (16 * k);
}

inline TBlockBits BlockBitsOf(const char* block) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i* at = reinterpret_cast<const __m128i*>(block);
    const __m128i v0 = _mm_loadu_si128(at), v1 = _mm_loadu_si128(at + 1);
    const __m128i v2 = _mm_loadu_si128(at + 2), v3 = _mm_loadu_si128(at + 3);
    TBlockBits bits;
    bits.Lf = Bits16(_mm_cmpeq_epi8(v0, lf), 0) | Bits16(_mm_cmpeq_epi8(v1, lf), 1) |
              Bits16(_mm_cmpeq_epi8(v2, lf), 2) | Bits16(_mm_cmpeq_epi8(v3, lf), 3);
    bits.Cr = Bits16(_mm_cmpeq_epi8(v0, cr), 0) | Bits16(_mm_cmpeq_epi8(v1, cr), 1) |
              Bits16(_mm_cmpeq_epi8(v2, cr), 2) | Bits16(_mm_cmpeq_epi8(v3, cr), 3);
    bits.High = Bits16(v0, 0) | Bits16(v1, 1) | Bits16(v2, 2) | Bits16(v3, 3);
    return bits;
}
#else
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit of exactly the bytes of W that equal C.
std::uint64_t BytesEqualExact(std::uint64_t w, char c) {
    const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & kLows) + kLows) | x | kLows);
}

// The high bits of a word's bytes as the eight bits of one byte.
std::uint64_t GatherHighBits(std::uint64_t highs) { return ((highs >> 7) * 0x0102040810204080ull) >> 56; }

// Eight bytes at a time.
TBlockBits BlockBitsOf(const char* block) {
    TBlockBits bits;
    for (int k = 0; k < 8; ++k) {
        std::uint64_t word;
        std::memcpy(&word, block + 8 * k, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        bits.Lf |= GatherHighBits(BytesEqualExact(word, '\n')) << (8 * k);
        bits.Cr |= GatherHighBits(BytesEqualExact(word, '\r')) << (8 * k);
        bits.High |= GatherHighBits(word & kHighs) << (8 * k);
    }
    return bits;
}
#endif

// Where the lines start (the end of the bytes last) and, when asked, a bit
// for every line that holds a non-ASCII byte: the one pass over all of a
// file's bytes, 64 at a time.
struct TLineScan {
    std::unique_ptr<std::uint32_t[]> Starts;
    std::size_t Count = 0;
    std::size_t Room = 0;
    std::vector<std::uint64_t> NonAscii;

    void Grow() {
        const std::size_t room = Room * 2 + 128;
        std::unique_ptr<std::uint32_t[]> more(new std::uint32_t[room]);
        std::memcpy(more.get(), Starts.get(), Count * sizeof(std::uint32_t));
        Starts = std::move(more);
        Room = room;
    }
    void MarkNonAscii(std::size_t line) {
        if ((line >> 6) >= NonAscii.size()) NonAscii.resize((line >> 6) + 1);
        NonAscii[line >> 6] |= std::uint64_t{1} << (line & 63);
    }
    // High holds a block's non-ASCII bytes, Begins the lines that start in
    // it; Line is the line at its first byte. Each line is marked once.
    void MarkNonAscii(std::uint64_t high, std::uint64_t begins, std::size_t line) {
        while (high != 0) {
            const std::uint64_t first = high & (~high + 1);
            const std::uint64_t through = first | (first - 1);
            MarkNonAscii(line + CountBits(begins & through));
            const std::uint64_t later = begins & ~through;
            if (later == 0) return;
            high &= ~((later & (~later + 1)) - 1);  // the bytes from the next line's start on
        }
    }
};

TLineScan ScanLines(std::string_view bytes, bool markNonAscii) {
    TLineScan scan;
    const char* b = bytes.data();
    const std::size_t n = bytes.size();
    scan.Room = n / kTypicalLineBytes + 128;
    scan.Starts.reset(new std::uint32_t[scan.Room]);
    std::uint32_t* starts = scan.Starts.get();
    std::size_t count = 0;
    starts[count++] = 0;
    std::uint64_t breakCarry = 0;  // the last byte of the block before was a line break
    std::uint64_t crCarry = 0;     // ... a CR
    for (std::size_t at = 0; at < n; at += 64) {
        TBlockBits bits;
        if (at + 64 <= n) {
            bits = BlockBitsOf(b + at);
        } else {
            char tail[64] = {};  // zeros past the end: no break, ASCII
            std::memcpy(tail, b + at, n - at);
            bits = BlockBitsOf(tail);
        }
        const std::uint64_t breaks = bits.Lf | bits.Cr;
        // a line starts after every break, except between the CR and LF of a CR LF
        std::uint64_t begins = ((breaks << 1) | breakCarry) & ~(bits.Lf & ((bits.Cr << 1) | crCarry));
        breakCarry = breaks >> 63;
        crCarry = bits.Cr >> 63;
        if (markNonAscii && bits.High != 0) scan.MarkNonAscii(bits.High, begins, count - 1);
        if (count + 66 >= scan.Room) {
            scan.Count = count;
            scan.Grow();
            starts = scan.Starts.get();
        }
        for (; begins != 0; begins &= begins - 1)
            starts[count++] = static_cast<std::uint32_t>(at + static_cast<std::size_t>(LowestBit(begins)));
    }
    if (n % 64 == 0 && breakCarry != 0) starts[count++] = static_cast<std::uint32_t>(n);
    if (starts[count - 1] != n) starts[count++] = static_cast<std::uint32_t>(n);  // a last line without a break
    scan.Count = count;
    return scan;
}

// A piece of a file, cut after an LF, split and decoded on a task of its own.
// No character of code page 932 or UTF-8 holds an LF, and the converters
// keep no state, so its lines and their text are those it has in the file.
struct TPiece {
    std::string_view Bytes;
    TLineScan Scan;
    // Its lines with non-ASCII bytes, decoded, each closed by an LF
    std::string Text;
    std::vector<std::uint32_t> TextStarts;  // of each in Text, and its end
    std::size_t DecodedBytes = 0;           // those lines' bytes
    bool Unconverted = false;               // the converter refused them
    bool Unpaired = false;                  // it gave back other line breaks

    std::size_t LineCount() const { return Scan.Count - 1; }
    std::string_view Line(std::size_t index) const {
        return LineBytes(Bytes.data(), Scan.Starts[index], Scan.Starts[index + 1]);
    }
    template <typename OnLine>
    void ForEachDecodedLine(const OnLine& onLine) const {
        for (std::size_t w = 0; w < Scan.NonAscii.size(); ++w) {
            for (std::uint64_t bits = Scan.NonAscii[w]; bits != 0; bits &= bits - 1)
                onLine(w * 64 + static_cast<std::size_t>(LowestBit(bits)));
        }
    }

    // The lines go to the converter together, in one call.
    void Read(bool decode, const TTextDecoder& decoder) {
        Scan = ScanLines(Bytes, decode);
        if (!decode || Scan.NonAscii.empty()) return;
        std::string lines;
        lines.reserve(Bytes.size() / 16);  // about what a song in Japanese holds
        std::size_t count = 0;
        ForEachDecodedLine([&](std::size_t index) {
            const std::string_view line = Line(index);
            lines.append(line.data(), line.size()) += '\n';
            ++count;
        });
        DecodedBytes = lines.size() - count;
        try {
            Text = decoder.Cp932ToUtf8(lines);
        } catch (const std::exception&) {
            Unconverted = true;
            return;
        }
        TextStarts.reserve(count + 1);
        TextStarts.push_back(0);
        for (std::size_t at = Text.find('\n'); at != std::string::npos; at = Text.find('\n', at + 1))
            TextStarts.push_back(static_cast<std::uint32_t>(at + 1));
        Unpaired = TextStarts.size() != count + 1;
    }
};

// Pieces of about PieceBytes, each ending after an LF (the last at the end).
std::vector<TPiece> CutIntoPieces(std::string_view raw, std::size_t pieceBytes) {
    std::vector<TPiece> pieces;
    for (std::size_t at = 0; at < raw.size() || pieces.empty();) {
        std::size_t end = raw.size();
        if ((raw.size() - at) / 2 >= pieceBytes) {
            const std::size_t lf = raw.find('\n', at + pieceBytes - 1);
            if (lf != std::string_view::npos) end = lf + 1;
        }
        pieces.emplace_back();
        pieces.back().Bytes = raw.substr(at, end - at);
        at = end;
    }
    return pieces;
}

}  // namespace

TTextFile DecodeTextFile(const std::string& path, TFileView bytes, const TTextDecoder& decoder, bool utf8Hint,
                         std::size_t pieceBytes) {
    TTextFile file;
    file.Path = path;
    if (bytes.Bytes.size() >= kMaxFileBytes) ThrowTooLarge(path);
    std::string_view raw = bytes.Bytes;
    if (StartsWithUtf8Bom(raw)) {
        file.HadBom = true;
        raw.remove_prefix(3);
    }
    const bool nonAscii = HasNonAscii(raw);
    const bool utf8 = IsUtf8Text(raw, nonAscii, file.HadBom, utf8Hint);
    file.Encoding = utf8 ? TTextEncoding::Utf8 : TTextEncoding::ShiftJis;
    const bool decode = !utf8 && nonAscii;
    std::vector<TPiece> pieces = CutIntoPieces(raw, std::max<std::size_t>(pieceBytes, 1));
    RunTasks(pieces.size(), [&](std::size_t i) { pieces[i].Read(decode, decoder); });

    // The faults in the order a single pass would meet them.
    std::size_t lines = 0, decodedLines = 0, decodedBytes = 0, textBytes = 0;
    for (const TPiece& piece : pieces) {
        if (piece.Unconverted) ThrowFirstBadLine(path, raw, decoder);
        lines += piece.LineCount();
        decodedLines += piece.TextStarts.empty() ? 0 : piece.TextStarts.size() - 1;
        decodedBytes += piece.DecodedBytes;
        textBytes += piece.Text.size();
    }
    if (raw.size() - decodedBytes + textBytes - decodedLines >= kMaxFileBytes) ThrowTooLarge(path);
    for (const TPiece& piece : pieces) {
        if (piece.Unpaired) ThrowFirstBadLine(path, raw, decoder);
    }

    file.Keeper_ = std::move(bytes.Keeper);
    file.Bytes_ = raw;
    file.Lines_ = lines;
    const bool joinStarts = pieces.size() > 1;
    if (joinStarts) {
        file.Starts_.reset(new std::uint32_t[lines + 1]);
        file.Starts_[lines] = static_cast<std::uint32_t>(raw.size());
    } else {
        file.Starts_ = std::move(pieces[0].Scan.Starts);
    }
    std::shared_ptr<char[]> text;
    if (decodedLines != 0) {
        text.reset(new char[textBytes]);
        file.DecodedStarts_.resize(decodedLines + 1);
        file.DecodedStarts_[decodedLines] = static_cast<std::uint32_t>(textBytes);
    }
    // Where each piece's lines, decoded text and its lines' places go.
    struct TPlace {
        std::size_t Line = 0, Text = 0, Decoded = 0;
    };
    std::vector<TPlace> places(pieces.size());
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const TPiece& before = pieces[i - 1];
        places[i] = {places[i - 1].Line + before.LineCount(), places[i - 1].Text + before.Text.size(),
                     places[i - 1].Decoded + (before.TextStarts.empty() ? 0 : before.TextStarts.size() - 1)};
    }
    // joined in reading order, each piece into its places on a task
    RunTasks(joinStarts || decodedLines != 0 ? pieces.size() : 0, [&](std::size_t i) {
        const TPiece& piece = pieces[i];
        const TPlace& place = places[i];
        if (joinStarts) {
            const auto from = static_cast<std::uint32_t>(piece.Bytes.data() - raw.data());
            std::uint32_t* put = file.Starts_.get() + place.Line;
            for (std::size_t k = 0; k < piece.LineCount(); ++k) put[k] = from + piece.Scan.Starts[k];
        }
        if (piece.TextStarts.empty()) return;
        piece.Text.copy(text.get() + place.Text, piece.Text.size());
        std::uint32_t* put = file.DecodedStarts_.data() + place.Decoded;
        const auto at = static_cast<std::uint32_t>(place.Text);
        for (std::size_t k = 0; k + 1 < piece.TextStarts.size(); ++k) put[k] = at + piece.TextStarts[k];
    });
    if (decodedLines == 0) return file;

    file.DecodedBits_.assign(lines / 64 + 1, 0);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].ForEachDecodedLine([&](std::size_t index) {
            const std::size_t n = places[i].Line + index;
            file.DecodedBits_[n >> 6] |= std::uint64_t{1} << (n & 63);
        });
    }
    file.DecodedBefore_.resize(file.DecodedBits_.size());
    std::uint32_t before = 0;
    for (std::size_t w = 0; w < file.DecodedBits_.size(); ++w) {
        file.DecodedBefore_[w] = before;
        before += static_cast<std::uint32_t>(CountBits(file.DecodedBits_[w]));
    }
    file.Decoded_ = std::move(text);
    return file;
}

TTextFile DecodeTextFile(const std::string& path, std::string bytes, const TTextDecoder& decoder, bool utf8Hint) {
    auto kept = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view view(*kept);
    return DecodeTextFile(path, TFileView{std::move(kept), view}, decoder, utf8Hint);
}

}  // namespace sorvane
