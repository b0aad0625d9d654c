/*
 * Configures qpdf's standard security handler from the security record. The key length picks the
 * revision, and for keys between 41 and 255 bits the file's version picks AES (R4) over RC4 (R3).
 * Passwords are turned into the bytes each revision expects. The returned minor version tells the
 * caller how far the file's version must go.
 */
#include "outside/pdf/detail/Security.h"

#include <qpdf/QUtil.hh>

#include "outside/pdf/detail/Strings.h"

namespace pdf::detail {

namespace {

// Handlers before R5 take passwords in PDFDocEncoding; a password with characters outside it
// is used as UTF-8, which is what readers try next.
std::string passwordBytes(const std::u16string& password, bool unicode)
{
    const std::string text = utf8(password);
    if (unicode)
        return text;
    std::string encoded;
    // The conversion reports false when any character lacks a PDFDocEncoding code; the '?'-filled
    // result is then dropped for the UTF-8 text.
    return QUtil::utf8_to_pdf_doc(text, encoded, '?') ? encoded : text;
}

} // namespace

int applySecurity(QPDFWriter& writer, const CPDFSecurityInfo& security, int minorVersion)
{
    if (!security.encrypt)
        return 3;
    const uint32_t p = security.permissions;
    const bool print = p & 0x4, modify = p & 0x8, extract = p & 0x10, annotate = p & 0x20;
    const bool fillForms = p & 0x100, accessibility = p & 0x200, assemble = p & 0x400,
               highQuality = p & 0x800;
    // Full printing needs both bits: 0x804 gives full, 0x4 alone gives low, and without 0x4
    // printing is off whatever 0x800 says.
    const qpdf_r3_print_e printing =
        !print ? qpdf_r3p_none : (highQuality ? qpdf_r3p_full : qpdf_r3p_low);

    if (security.keyLength <= 40) {
        const std::string user = passwordBytes(security.openPassword, false);
        const std::string owner = passwordBytes(security.writePassword, false);
        writer.setR2EncryptionParametersInsecure(user.c_str(), owner.c_str(), print, modify,
                                                 extract, annotate);
        return 3;
    }
    if (security.keyLength >= 256) {
        const std::string user = passwordBytes(security.openPassword, true);
        const std::string owner = passwordBytes(security.writePassword, true);
        writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), accessibility, extract,
                                         assemble, annotate, fillForms, modify, printing, true);
        return 7;
    }
    const std::string user = passwordBytes(security.openPassword, false);
    const std::string owner = passwordBytes(security.writePassword, false);
    // For example, a 128-bit key in a 1.5 file gives R3 and version 4, while in a 1.6 file it
    // gives R4 with AES and version 6.
    if (minorVersion >= 6) {
        writer.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility,
                                                 extract, assemble, annotate, fillForms, modify,
                                                 printing, true, true);
        return 6;
    }
    writer.setR3EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, extract,
                                             assemble, annotate, fillForms, modify, printing);
    return 4;
}

} // namespace pdf::detail
