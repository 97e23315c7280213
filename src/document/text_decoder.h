#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/file_view.h"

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

// Without a call: the generic x86-64 has no instruction for it.
inline std::size_t CountBits(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::size_t>((bits * 0x0101010101010101ull) >> 56);
}

// The bytes of the line from At up to Next, where the next line starts: CR
// and LF occur nowhere but in line breaks, so at most an LF and a CR before
// it belong to the break.
inline std::string_view LineBytes(const char* Bytes, std::size_t At, std::size_t Next) {
    if (Next > At && (Bytes[Next - 1] == '\n' || Bytes[Next - 1] == '\r')) {
        --Next;
        if (Bytes[Next] == '\n' && Next > At && Bytes[Next - 1] == '\r') --Next;
    }
    return std::string_view(Bytes + At, Next - At);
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

// A text file split at CR LF, CR or LF into lines that are views into its
// bytes. Only the lines of a Shift_JIS file that hold non-ASCII bytes are
// decoded, into a block of their own; every other line is its bytes. A line
// costs four bytes (where it starts) and, in such a file, one bit.
class TTextFile {
public:
    std::string Path;  // as given, UTF-8
    TTextEncoding Encoding = TTextEncoding::ShiftJis;
    bool HadBom = false;

    std::size_t LineCount() const { return Lines_; }
    bool Empty() const { return LineCount() == 0; }
    std::string_view Text(std::size_t Index) const {
        return IsDecoded(Index) ? DecodedText(Index) : RawText(Index);
    }
    TTextLine Line(std::size_t Index) const {
        return {Text(Index), RawText(Index), static_cast<int>(Index) + 1};
    }

private:
    friend TTextFile DecodeTextFile(const std::string& path, TFileView bytes, const TTextDecoder& decoder,
                                    bool utf8Hint, std::size_t pieceBytes);
    std::string_view RawText(std::size_t Index) const {
        return LineBytes(Bytes_.data(), Starts_[Index], Starts_[Index + 1]);
    }
    bool IsDecoded(std::size_t Index) const {
        return !DecodedBits_.empty() && ((DecodedBits_[Index >> 6] >> (Index & 63)) & 1u) != 0;
    }
    // The decoded lines follow each other in Decoded_, each closed by an LF.
    std::string_view DecodedText(std::size_t Index) const {
        const std::uint64_t before = DecodedBits_[Index >> 6] & ((std::uint64_t{1} << (Index & 63)) - 1);
        const std::size_t k = DecodedBefore_[Index >> 6] + CountBits(before);
        return std::string_view(Decoded_.get() + DecodedStarts_[k], DecodedStarts_[k + 1] - DecodedStarts_[k] - 1);
    }

    std::shared_ptr<const void> Keeper_;  // of Bytes_
    std::string_view Bytes_;              // after the byte-order mark
    std::unique_ptr<std::uint32_t[]> Starts_;  // of every line, and the end of the bytes
    std::size_t Lines_ = 0;
    // Held by pointer, so the lines' views survive when the file is moved.
    std::shared_ptr<const char[]> Decoded_;
    std::vector<std::uint32_t> DecodedStarts_;  // in Decoded_, and its end
    std::vector<std::uint64_t> DecodedBits_;    // a bit a line: decoded; empty when none is
    std::vector<std::uint32_t> DecodedBefore_;  // decoded lines before each 64 lines
};

// Splits bytes into lines and decodes them. The text is UTF-8 when it starts
// with a UTF-8 byte-order mark (which is dropped), when utf8Hint is set (the
// file's own header or the voicebank says so), or when it is valid UTF-8 and
// holds non-ASCII bytes; otherwise it is code page 932, its non-ASCII lines
// converted in one call. Throws ReadError naming the first line that is no
// Shift_JIS text. A large file is split and decoded in pieces of about
// pieceBytes on the task threads, each cut after an LF: not to be called
// from a task itself.
constexpr std::size_t kTextPieceBytes = 256 * 1024;
TTextFile DecodeTextFile(const std::string& path, TFileView bytes, const TTextDecoder& decoder,
                         bool utf8Hint = false, std::size_t pieceBytes = kTextPieceBytes);
TTextFile DecodeTextFile(const std::string& path, std::string bytes, const TTextDecoder& decoder,
                         bool utf8Hint = false);

}  // namespace sorvane
