#pragma once
#include "document/text_decoder.h"

namespace sorvane {

// Code page 932 through MultiByteToWideChar.
class TWin32Decoder : public TTextDecoder {
protected:
    std::u32string Cp932ToCodePoints(std::string_view bytes) const override;
};

}  // namespace sorvane
