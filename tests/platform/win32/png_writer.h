#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sorvane::testing {

// An 8-bit RGB picture, rows top to bottom, 3 bytes a pixel.
struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

uint32_t Crc32(const uint8_t* data, size_t size);
uint32_t Adler32(const uint8_t* data, size_t size);

// The picture as PNG bytes: one IDAT holding a zlib stream of stored
// (uncompressed) blocks, no filtering. Large, but readable by every viewer.
std::string EncodePng(const TRgbImage& image);

// Writes EncodePng(image) to Path; throws std::runtime_error when it cannot.
void WritePng(const std::string& Path, const TRgbImage& image);

}  // namespace sorvane::testing
