#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane {

// The bytes of a file being written, in one block reserved ahead: texts are
// copied to its end and numbers formatted straight into it, so writing a
// long song costs no allocation per line or per number.
class TOutputBuffer {
public:
    explicit TOutputBuffer(std::size_t Reserve = 0) { Bytes_.resize(Reserve); }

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
    void Grow(std::size_t Size) { Bytes_.resize(Bytes_.size() * 2 + Size + 64); }

    std::string Bytes_;  // its size is the room reserved; Used_ of it are written
    std::size_t Used_ = 0;
};

}  // namespace sorvane
