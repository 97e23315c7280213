#pragma once
// The code page 932 converter of the platform the tests run on.
#ifdef _WIN32
#include "platform/win32/win32_decoder.h"
namespace sorvane::testing {
using TPlatformDecoder = TWin32Decoder;
}
#else
#include "platform/posix/iconv_decoder.h"
namespace sorvane::testing {
using TPlatformDecoder = TIconvDecoder;
}
#endif
