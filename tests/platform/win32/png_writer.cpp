/*
 * Builds a PNG in memory and writes it to disk, without a compression library. Pixels pass through
 * Scanlines, which adds the filter bytes, then ZlibStored, which wraps them in uncompressed
 * blocks, then PutChunk, which frames them with length and CRC. EncodePng checks the picture's
 * size first, because Scanlines trusts it when it slices the pixels into rows.
 */
#include "png_writer.h"

#include <fstream>
#include <stdexcept>

namespace sorvane::testing {
namespace {

// A stored block gives its length in 16 bits.
constexpr size_t kMaxStoredBlock = 65535;

void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The length counts the data alone, but the CRC covers type and data. Four characters of type are
// read.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBigEndian(out, Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// The scanlines, each led by filter type 0 (none).
std::vector<uint8_t> Scanlines(const TRgbImage& image) {
    const size_t row = static_cast<size_t>(image.Width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * static_cast<size_t>(image.Height));
    for (int y = 0; y < image.Height; ++y) {
        raw.push_back(0);
        const auto start = image.Pixels.begin() + static_cast<std::ptrdiff_t>(row * y);
        raw.insert(raw.end(), start, start + static_cast<std::ptrdiff_t>(row));
    }
    return raw;
}

std::string ZlibStored(const std::vector<uint8_t>& raw) {
    std::string out = "\x78\x01";  // deflate, 32 KiB window, no dictionary
    size_t pos = 0;
    // Runs at least once, so even empty input gets the final block that ends the stream. 97600
    // bytes become blocks of 65535 and 32065.
    do {
        const size_t len = std::min(kMaxStoredBlock, raw.size() - pos);
        const bool last = pos + len == raw.size();
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        out.push_back(static_cast<char>(len & 0xFF));
        out.push_back(static_cast<char>(len >> 8));
        // The length again with its bits inverted, low byte first: 32065 is 41 7D, then BE 82.
        out.push_back(static_cast<char>(~len & 0xFF));
        out.push_back(static_cast<char>((~len >> 8) & 0xFF));
        out.append(reinterpret_cast<const char*>(raw.data()) + pos, len);
        pos += len;
    } while (pos < raw.size());
    PutBigEndian(out, Adler32(raw.data(), raw.size()));
    return out;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction makes a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

std::string EncodePng(const TRgbImage& image) {
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 3)
        throw std::invalid_argument("EncodePng: pixel count does not match the size");
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(image.Width));
    PutBigEndian(header, static_cast<uint32_t>(image.Height));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bit, RGB, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", ZlibStored(Scanlines(image)));
    PutChunk(out, "IEND", std::string());
    return out;
}

void WritePng(const std::string& Path, const TRgbImage& image) {
    const std::string bytes = EncodePng(image);
    std::ofstream file(Path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches a late write error, as well as a
    // failed open.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + Path);
}

}  // namespace sorvane::testing
