#pragma once
#include <string>

namespace sorvane {

// Text as a decimal 32-bit integer: leading blanks, an optional sign and
// digits, nothing after them. False for anything else (empty, letters, a
// fraction, beyond 32 bits); Value is then left alone.
bool ParseInt32(const std::string& Text, int& Value);

// ParseInt32, or Default when the text is no such integer.
int TextToIntDef(const std::string& Text, int Default);

}  // namespace sorvane
