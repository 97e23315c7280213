#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// Converts Shift_JIS (code page 932) bytes to UTF-8. Each platform brings its
// own converter (iconv, MultiByteToWideChar); the core never decodes by table.
class TTextDecoder {
public:
    virtual ~TTextDecoder() = default;
    // Throws std::runtime_error when the bytes are no valid code page 932 text.
    // Called once for a whole file (or piece), so a converter is set up once
    // for it; only its non-ASCII runs go through the converter, in one call.
    std::string Cp932ToUtf8(std::string_view bytes) const;

protected:
    // The platform's conversion: the code points of the bytes. Throws
    // std::runtime_error when they are no valid code page 932 text.
    virtual std::u32string Cp932ToCodePoints(std::string_view bytes) const = 0;
};

enum class TTextEncoding { ShiftJis, Utf8 };

// True when the bytes are well-formed UTF-8 (overlong forms and surrogates refused).
bool IsValidUtf8(std::string_view bytes);
bool HasNonAscii(std::string_view bytes);
bool StartsWithUtf8Bom(std::string_view bytes);
// Whether bytes (after the byte-order mark, if the file had one) are read as
// UTF-8: with the mark, when the file's header or the voicebank says so
// (utf8Hint), or when they hold non-ASCII bytes and are valid UTF-8.
bool IsUtf8Text(std::string_view bytes, bool nonAscii, bool hadBom, bool utf8Hint);

// The high bit of every byte of W that equals A or B: such a byte leaves a
// zero byte after the XOR, which the borrow finds. Bits above the first
// match may be wrong; the lowest set bit is always right. Lets a search go
// eight bytes at a time.
inline std::uint64_t BytesEqualBits(std::uint64_t w, char a, char b) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(a));
    const std::uint64_t y = w ^ (kOnes * static_cast<unsigned char>(b));
    return (((x - kOnes) & ~x) | ((y - kOnes) & ~y)) & kHighs;
}

// The place of the next CR or LF at or after From, or the size.
std::size_t NextLineBreak(std::string_view bytes, std::size_t from);

// Calls OnLine(at, size) for every line of bytes. Lines end at CR LF, CR or
// LF. Neither byte occurs inside a Shift_JIS or UTF-8 character, and the
// converters keep them as they are, so the bytes and their decoded text hold
// the same line breaks in the same order.
template <typename OnLine>
void ForEachLine(std::string_view bytes, const OnLine& onLine) {
    const std::size_t n = bytes.size();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = NextLineBreak(bytes, start);
        if (end == n) {
            if (start < n) onLine(start, n - start);
            return;
        }
        onLine(start, end - start);
        start = end + 1;
        if (bytes[end] == '\r' && start < n && bytes[start] == '\n') ++start;
    }
}

// One line of a text file: views of its decoded text and of its bytes as
// stored, without the line break, valid while the file lives. Number counts
// from 1, as an editor shows it.
struct TTextLine {
    std::string_view Text;
    std::string_view Raw;
    int Number = 0;
    std::string_view Bytes() const { return Raw; }
};

// A text file read into one buffer, split at CR LF, CR or LF into lines that
// are views into it. A Shift_JIS file with non-ASCII bytes is decoded as a
// whole; of its bytes only the lines that differ from their text are kept.
class TTextFile {
public:
    std::string Path;  // as given, UTF-8
    TTextEncoding Encoding = TTextEncoding::ShiftJis;
    bool HadBom = false;

    std::size_t LineCount() const { return Lines_.size(); }
    bool Empty() const { return Lines_.empty(); }
    std::string_view Text(std::size_t Index) const {
        const TSpan& s = Lines_[Index];
        return std::string_view(Decoded_->data() + s.TextAt, s.TextSize);
    }
    TTextLine Line(std::size_t Index) const {
        const TSpan& s = Lines_[Index];
        const std::string_view raw =
            s.RawSize == kRawIsText ? Text(Index) : std::string_view(Bytes_->data() + s.RawAt, s.RawSize);
        return {Text(Index), raw, static_cast<int>(Index) + 1};
    }

private:
    friend TTextFile DecodeTextFile(const std::string& path, std::string bytes, const TTextDecoder& decoder,
                                    bool utf8Hint);
    struct TSpan {
        std::uint32_t TextAt, TextSize, RawAt, RawSize;
    };
    static constexpr std::uint32_t kRawIsText = 0xFFFFFFFFu;  // as RawSize: the bytes are the text
    // Held by pointer, so the lines' views survive when the file is moved.
    // Decoded_ is the text; Bytes_ the bytes of the lines that differ from
    // their text (the same string as Decoded_ when nothing was decoded).
    std::shared_ptr<const std::string> Bytes_;
    std::shared_ptr<const std::string> Decoded_;
    std::vector<TSpan> Lines_;
};

// Splits bytes into lines and decodes them. The text is UTF-8 when it starts
// with a UTF-8 byte-order mark (which is dropped), when utf8Hint is set (the
// file's own header or the voicebank says so), or when it is valid UTF-8 and
// holds non-ASCII bytes; otherwise it is code page 932, converted in one call.
// Throws ReadError naming the first line that is no Shift_JIS text.
TTextFile DecodeTextFile(const std::string& path, std::string bytes, const TTextDecoder& decoder,
                         bool utf8Hint = false);

}  // namespace sorvane
