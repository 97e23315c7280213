#pragma once
#include "document/text_decoder.h"

namespace sorvane {

// Code page 932 through glibc's iconv ("CP932", the Windows variant of Shift_JIS).
class TIconvDecoder : public TTextDecoder {
protected:
    std::u32string Cp932ToCodePoints(std::string_view bytes) const override;
};

}  // namespace sorvane
