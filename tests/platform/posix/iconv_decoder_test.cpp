#include "platform/posix/iconv_decoder.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <stdexcept>
#include <string>

namespace sorvane {
namespace {

// The text as glibc converts it in one piece: what the decoder, which hands
// it only the non-ASCII runs, must give too.
std::string WholeConversion(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string out(bytes.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) throw std::runtime_error("invalid");
    out.resize(out.size() - outLeft);
    return out;
}

TEST(IconvDecoder, GivesWhatOneWholeConversionGives) {
    // ASCII, line breaks, kana and kanji whose second byte is ASCII (ソ, 表:
    // 0x5C), half-width kana, a full-width blank, NEC's ①, IBM's ⅰ and a
    // character of the user-defined area (U+E000)
    const char* const pieces[] = {"a",        "=",        ",",        "\\",       "\r\n",     "\n",
                                  "\x82\xA0", "\x83\x5C", "\x95\x5C", "\xB1",     "\x88\x9F", "\x81\x40",
                                  "12.5",     " ",        "\x87\x40", "\xFA\x40", "\xF0\x40"};
    std::mt19937 rng(13);
    const TIconvDecoder decoder;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int count = static_cast<int>(rng() % 40);
        for (int i = 0; i < count; ++i) text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        ASSERT_EQ(decoder.Cp932ToUtf8(text), WholeConversion(text)) << text;
    }
}

TEST(IconvDecoder, RefusesBytesThatAreNoShiftJis) {
    const TIconvDecoder decoder;
    for (const std::string bad : {"ok\x82", "\x82\r\n", "a\x82\x20z", "\x82\xA0\xFC", "a\x80"}) {
        EXPECT_THROW(decoder.Cp932ToUtf8(bad), std::runtime_error) << bad;
    }
}

}  // namespace
}  // namespace sorvane
