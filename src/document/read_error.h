#pragma once
#include <stdexcept>
#include <string>

namespace sorvane {

// A file that cannot be read on: which file, which line, which key and value.
// what() is the message for the user, in Japanese.
class ReadError : public std::runtime_error {
public:
    ReadError(std::string file, int line, std::string key, std::string value,
              const std::string& message)
        : std::runtime_error(message),
          File(std::move(file)), Line(line), Key(std::move(key)), Value(std::move(value)) {}
    std::string File;
    int Line;
    std::string Key;
    std::string Value;
};

// A file that cannot be written; the original is left as it was.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sorvane
