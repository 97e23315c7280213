#include "platform/posix/iconv_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sorvane {

namespace {

// One converter for one text, closed however the conversion ends.
class TConverter {
public:
    TConverter() : Cd_(iconv_open("WCHAR_T", "CP932")) {
        if (Cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: CP932 is not available");
    }
    ~TConverter() { iconv_close(Cd_); }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;
    iconv_t Get() const { return Cd_; }

private:
    iconv_t Cd_;
};

}  // namespace

// glibc converts code page 932 to its code points ("WCHAR_T") in one step;
// to UTF-8 it would take a second one, which costs more than the first.
std::u32string TIconvDecoder::Cp932ToCodePoints(std::string_view bytes) const {
    static_assert(sizeof(wchar_t) == sizeof(char32_t), "WCHAR_T gives 32-bit code points");
    TConverter cd;
    // A character takes one or two bytes: a unit a byte always fits.
    std::u32string out(bytes.size() + 1, U'\0');
    char* src = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * sizeof(char32_t);
    if (iconv(cd.Get(), &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
        throw std::runtime_error(errno == EILSEQ || errno == EINVAL ? "invalid Shift_JIS text"
                                                                     : "Shift_JIS conversion failed");
    }
    out.resize(static_cast<size_t>(dst - reinterpret_cast<char*>(out.data())) / sizeof(char32_t));
    return out;
}

}  // namespace sorvane
