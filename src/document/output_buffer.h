#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane {

// The bytes of a file being written, in one block reserved ahead: texts are
// copied to its end and numbers formatted straight into it, so writing a
// long song costs no allocation per line or per number.
class TOutputBuffer {
public:
    // Reserve is room set aside, not yet touched: the pages of a large
    // reservation cost memory only as they are written.
    explicit TOutputBuffer(std::size_t Reserve = 0) { Bytes_.reserve(Reserve); }

    void Append(std::string_view Text) {
        char* at = Room(Text.size());
        Text.copy(at, Text.size());
        Used_ += Text.size();
    }
    void Append(char C) {
        *Room(1) = C;
        ++Used_;
    }
    // At least Size writable bytes at the end; Commit(end) keeps those written.
    char* Room(std::size_t Size) {
        if (Bytes_.size() - Used_ < Size) Grow(Size);
        return Bytes_.data() + Used_;
    }
    void Commit(const char* End) { Used_ = static_cast<std::size_t>(End - Bytes_.data()); }
    // Removes the byte at Index, which must lie in what was written.
    void Erase(std::size_t Index) {
        Bytes_.erase(Index, 1);
        --Used_;
    }

    std::size_t Size() const { return Used_; }
    std::string_view View() const { return std::string_view(Bytes_.data(), Used_); }
    // The bytes written; the buffer is empty afterwards.
    std::string Take() {
        Bytes_.resize(Used_);
        Used_ = 0;
        return std::move(Bytes_);
    }

private:
    // The room is made writable a step at a time within what is reserved
    // (steps as long as what is written, up to 64 KB), and the reservation
    // doubles when it is used up.
    void Grow(std::size_t Size) {
        constexpr std::size_t kLongestStep = 64 * 1024;
        const std::size_t wanted = Used_ + std::max(Size, std::min(kLongestStep, Used_ + 64));
        if (wanted > Bytes_.capacity()) Bytes_.reserve(std::max(wanted, Bytes_.capacity() * 2));
        Bytes_.resize(wanted);
    }

    std::string Bytes_;  // its size is the writable room; Used_ of it are written
    std::size_t Used_ = 0;
};

}  // namespace sorvane
