/*
 * Appends the high nibble, then the low nibble, of each byte as uppercase digits, so byte 0xA5
 * becomes "A5" and an empty view gives "<> ".
 */
#include "outside/pdf/detail/ContentBuffer.h"

namespace pdf::detail {

ContentBuffer& ContentBuffer::hexString(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text_ += '<';
    for (unsigned char c : bytes) {
        text_ += kDigits[c >> 4];
        text_ += kDigits[c & 15];
    }
    text_ += "> ";
    return *this;
}

} // namespace pdf::detail
