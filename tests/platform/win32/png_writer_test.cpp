/*
 * Tests the PNG encoder by taking its output apart again. PixelsBack walks the stored blocks by
 * hand and returns the pixels for comparison with the source picture. It and the header check
 * reuse the encoder's own checksum functions, so the test with known values is what ties those to
 * the standard results.
 */
#include "png_writer.h"

#include <gtest/gtest.h>

namespace sorvane::testing {
namespace {

uint32_t BigEndianAt(const std::string& s, size_t pos) {
    uint32_t v = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended over the bytes already
    // gathered.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[pos + i]);
    return v;
}

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

TEST(PngWriter, ChecksumsMatchKnownValues) {
    EXPECT_EQ(0xAE426082u, Crc32(Bytes("IEND"), 4));
    EXPECT_EQ(0xCBF43926u, Crc32(Bytes("123456789"), 9));
    EXPECT_EQ(0x11E60398u, Adler32(Bytes("Wikipedia"), 9));
}

// Undoes the stored blocks and filter bytes, which is all a reader needs here.
std::vector<uint8_t> PixelsBack(const std::string& png, int width, int height) {
    const size_t idat = png.find("IDAT");
    // A chunk's length stands in the four bytes before its type.
    const size_t length = BigEndianAt(png, idat - 4);
    const std::string zlib = png.substr(idat + 4, length);
    std::vector<uint8_t> raw;
    // Skips the two-byte zlib header.
    size_t pos = 2;
    for (bool last = false; !last;) {
        last = zlib[pos] & 1;
        const size_t len = static_cast<uint8_t>(zlib[pos + 1]) | static_cast<uint8_t>(zlib[pos + 2]) << 8;
        const size_t nlen = static_cast<uint8_t>(zlib[pos + 3]) | static_cast<uint8_t>(zlib[pos + 4]) << 8;
        EXPECT_EQ(0xFFFFu, len ^ nlen);
        raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(pos + 5),
                   zlib.begin() + static_cast<std::ptrdiff_t>(pos + 5 + len));
        // Five bytes of block header, then the data; after the last block this leaves pos at the
        // Adler-32.
        pos += 5 + len;
    }
    EXPECT_EQ(Adler32(raw.data(), raw.size()), BigEndianAt(zlib, pos));
    std::vector<uint8_t> pixels;
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(0, raw[y * (row + 1)]) << "filter byte of row " << y;
        pixels.insert(pixels.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * (row + 1) + 1),
                      raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * (row + 1)));
    }
    return pixels;
}

TEST(PngWriter, PicturesLargerThanOneStoredBlockComeBackUnchanged) {
    TRgbImage image;
    image.Width = 203;  // 610 bytes a row: 160 rows need two blocks
    image.Height = 160;
    // The i / 13 term shifts the pattern, which would otherwise repeat every 256 bytes and could
    // hide misplaced data.
    for (int i = 0; i < image.Width * image.Height * 3; ++i)
        image.Pixels.push_back(static_cast<uint8_t>(i * 7 + i / 13));
    const std::string png = EncodePng(image);
    ASSERT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
    EXPECT_EQ(13u, BigEndianAt(png, 8));
    EXPECT_EQ("IHDR", png.substr(12, 4));
    EXPECT_EQ(203u, BigEndianAt(png, 16));
    EXPECT_EQ(160u, BigEndianAt(png, 20));
    // The CRC covers 4 bytes of type and 13 of data from offset 12, so it stands at 12 + 17 = 29.
    EXPECT_EQ(Crc32(Bytes(png.data() + 12), 17), BigEndianAt(png, 29));
    EXPECT_EQ(image.Pixels, PixelsBack(png, image.Width, image.Height));
    EXPECT_EQ("IEND", png.substr(png.size() - 8, 4));
}

TEST(PngWriter, RefusesPixelsThatDoNotFitTheSize) {
    TRgbImage image;
    image.Width = 2;
    image.Height = 2;
    // One byte short of 2 * 2 * 3 = 12.
    image.Pixels.assign(11, 0);
    EXPECT_THROW(EncodePng(image), std::invalid_argument);
}

}  // namespace
}  // namespace sorvane::testing
