#pragma once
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
    virtual std::string Cp932ToUtf8(std::string_view bytes) const = 0;
};

enum class TTextEncoding { ShiftJis, Utf8 };

// True when the bytes are well-formed UTF-8 (overlong forms and surrogates refused).
bool IsValidUtf8(std::string_view bytes);
bool HasNonAscii(std::string_view bytes);
bool StartsWithUtf8Bom(std::string_view bytes);

// One line of a text file: its decoded text and its bytes as stored, without
// the line break. Number counts from 1, as an editor shows it.
struct TTextLine {
    std::string Text;
    std::string Raw;  // only when the bytes differ from Text
    int Number = 0;
    const std::string& Bytes() const { return Raw.empty() ? Text : Raw; }
};

// A text file split into lines at CR LF, CR or LF and decoded to UTF-8.
struct TTextFile {
    std::string Path;  // as given, UTF-8
    TTextEncoding Encoding = TTextEncoding::ShiftJis;
    bool HadBom = false;
    std::vector<TTextLine> Lines;
};

// Splits bytes into lines and decodes them. The text is UTF-8 when it starts
// with a UTF-8 byte-order mark (which is dropped), when utf8Hint is set (the
// file's own header or the voicebank says so), or when it is valid UTF-8 and
// holds non-ASCII bytes; otherwise it is code page 932.
TTextFile DecodeTextFile(const std::string& path, std::string_view bytes,
                         const TTextDecoder& decoder, bool utf8Hint = false);

}  // namespace sorvane
