#include "platform/posix/iconv_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace sorvane {

std::string TIconvDecoder::Cp932ToUtf8(std::string_view bytes) const {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: CP932 is not available");
    std::string out(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    int err = errno;
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) {
        throw std::runtime_error(err == EILSEQ || err == EINVAL ? "invalid Shift_JIS text"
                                                                 : "Shift_JIS conversion failed");
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace sorvane
