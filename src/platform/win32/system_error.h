#pragma once
#include <windows.h>

#include <string>

namespace sorvane {

// " (エラー 5: <the system's text>)" for a Win32 error code, to close a
// message for the user.
std::string DescribeSystemError(DWORD code);

}  // namespace sorvane
