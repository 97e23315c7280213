#include "document/text_decoder.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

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

// Lines end at CR LF, CR or LF. Neither byte occurs inside a Shift_JIS or
// UTF-8 character, so the bytes can be split before they are decoded.
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n')) {
            lines.emplace_back(bytes.substr(start, i - start));
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

}  // namespace

TTextFile DecodeTextFile(const std::string& path, std::string_view bytes, const TTextDecoder& decoder,
                         bool utf8Hint) {
    TTextFile file;
    file.Path = path;
    if (StartsWithUtf8Bom(bytes)) {
        file.HadBom = true;
        bytes.remove_prefix(3);
    }
    const bool utf8 = file.HadBom || utf8Hint || (HasNonAscii(bytes) && IsValidUtf8(bytes));
    file.Encoding = utf8 ? TTextEncoding::Utf8 : TTextEncoding::ShiftJis;
    int number = 0;
    std::vector<std::string> rawLines = SplitLines(bytes);
    file.Lines.reserve(rawLines.size());
    for (std::string& raw : rawLines) {
        TTextLine line;
        line.Number = ++number;
        if (utf8 || !HasNonAscii(raw)) {
            line.Text = std::move(raw);
        } else {
            try {
                line.Text = decoder.Cp932ToUtf8(raw);
            } catch (const std::exception&) {
                throw ReadError(path, line.Number, std::string(), std::string(),
                                "\"" + path + "\" の " + std::to_string(line.Number) +
                                    " 行目は Shift_JIS の文字として読めません。");
            }
            line.Raw = std::move(raw);
        }
        file.Lines.push_back(std::move(line));
    }
    return file;
}

}  // namespace sorvane
