#pragma once
#include "document/text_decoder.h"

namespace sorvane {

// Code page 932 through MultiByteToWideChar, then UTF-16 to UTF-8.
class TWin32Decoder : public TTextDecoder {
public:
    std::string Cp932ToUtf8(std::string_view bytes) const override;
};

}  // namespace sorvane
