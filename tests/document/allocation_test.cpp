// Values too large for the memory left are refused naming file, line and key,
// like any value that cannot be read. A program of its own: it replaces the
// global allocation functions to fail every allocation above a size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "document/notes.h"
#include "document/read_error.h"
#include "document/voicebank.h"
#include "document_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVANE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SORVANE_SANITIZED 1
#endif

namespace {
std::size_t gLargestAllocation = SIZE_MAX;  // larger requests fail
}  // namespace

// The sanitizers bring allocation functions of their own.
#ifndef SORVANE_SANITIZED
void* operator new(std::size_t Size) {
    if (Size > gLargestAllocation) throw std::bad_alloc();
    if (void* p = std::malloc(Size == 0 ? 1 : Size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
#endif

namespace sorvane {
namespace {

constexpr std::size_t kLimit = 1 << 20;

// Lets allocations fail while it lives.
struct TScarceMemory {
    TScarceMemory() { gLargestAllocation = kLimit; }
    ~TScarceMemory() { gLargestAllocation = SIZE_MAX; }
};

// Line 6 holds Key with a value of twice the limit.
std::string SongWithAHugeLine(const std::string& Key, const std::string& Repeated) {
    std::string line = Key + "=";
    while (line.size() < 2 * kLimit) line += Repeated;
    return "[#SETTING]\r\nTempo=120\r\n[#0000]\r\nLength=480\r\nLyric=a\r\n" + line + "10\r\nPBY=0\r\n";
}

std::string SongWithAHugePitchBendLine() { return SongWithAHugeLine("PBW", "10,"); }

// A number written with separators ("1,920") is the one value a note copies
// while reading; its section's lines, lyric included, stay views until the
// document keeps them.
TEST(AllocationFailure, AHugeValueIsRefusedNamingItsLineAndKey) {
#ifdef SORVANE_SANITIZED
    GTEST_SKIP() << "the sanitizers keep their own allocation functions";
#endif
    testing::TPlatformDecoder decoder;
    const std::string bytes = SongWithAHugeLine("Length", "1,");
    const TTextFile file = DecodeTextFile("song.ust", bytes, decoder);
    TUtauNote note;
    TSectionTexts texts;
    try {
        const TScarceMemory scarce;
        note.ReadSection(file, 2, 0, 120, texts);
        ADD_FAILURE() << "read";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.Line, 6);
        EXPECT_EQ(e.Key, "Length");
        EXPECT_NE(std::string(e.what()).find("6 行目: Length を読むためのメモリが足りません"), std::string::npos)
            << e.what();
    }
}

TEST(AllocationFailure, AFileTooLargeForTheMemoryLeftIsRefusedNamingIt) {
#ifdef SORVANE_SANITIZED
    GTEST_SKIP() << "the sanitizers keep their own allocation functions";
#endif
    testing::TTempDir dir;
    testing::TRecordingUi ui;
    testing::TPlatformDecoder decoder;
    TUtauNotes notes(ui, decoder);
    notes.FilePath = dir.Write("plugin.tmp", SongWithAHugePitchBendLine());
    try {
        const TScarceMemory scarce;
        notes.Load();
        ADD_FAILURE() << "loaded";
    } catch (const ReadError& e) {
        EXPECT_NE(std::string(e.what()).find("plugin.tmp"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("メモリが足りません"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace sorvane
