#pragma once
#include <memory>
#include <string_view>

namespace sorvane {

// The bytes of a file and what keeps them alive: the string they were read
// into, the system's mapping of the file, or nothing where the caller keeps
// them for as long as they are used.
struct TFileView {
    std::shared_ptr<const void> Keeper;
    std::string_view Bytes;
};

}  // namespace sorvane
