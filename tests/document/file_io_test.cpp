#include "document/file_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "document/read_error.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

// Large files are mapped, small ones read: both give the file's bytes.
TEST(ReadFileView, GivesTheBytesOfTheFileWhetherMappedOrRead) {
    const testing::TTempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{256 * 1024 - 1},
                                   std::size_t{256 * 1024}, std::size_t{700 * 1024 + 3}}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) >> 3);
        const std::string path = dir.Write("f" + std::to_string(size) + ".ust", bytes);
        const TFileView view = ReadFileView(path);
        EXPECT_TRUE(view.Bytes == bytes) << size << " bytes";
    }
}

TEST(ReadFileView, RefusesAMissingFileAsAReadDoes) {
    const testing::TTempDir dir;
    const std::string path = (dir.Path / "missing.ust").u8string();
    std::string read, viewed;
    try {
        ReadFileBytes(path);
    } catch (const ReadError& e) {
        read = e.what();
    }
    try {
        ReadFileView(path);
    } catch (const ReadError& e) {
        viewed = e.what();
    }
    EXPECT_FALSE(read.empty());
    EXPECT_EQ(viewed, read);
}

// A program that has the song or the store open for reading a moment
// longer (on Windows: a reader that came before the store's lock file, a
// virus scanner) delays the replace; it does not refuse it.
TEST(ReplaceFileAtomically, WaitsForAReaderThatHasTheFileOpenForAMoment) {
    const testing::TTempDir dir;
    const std::string path = dir.Write("song.ust", "old");
    std::ifstream reader(dir.Path / "song.ust", std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    std::thread closer([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reader.close();
    });
    EXPECT_NO_THROW(ReplaceFileAtomically(path, "new"));
    closer.join();
    EXPECT_EQ(ReadFileBytes(path), "new");
}

}  // namespace
}  // namespace sorvane
