#pragma once
// Encryption of the written file with the standard security handler.

#include <qpdf/QPDFWriter.hh>

#include "outside/pdf/Records.h"

namespace pdf::detail {

// Sets up `writer` to encrypt as `security` asks (nothing when its encrypt flag is clear) and
// returns the PDF minor version (of 1.x) the chosen handler needs: 40-bit RC4 (R2) 1.3, 128-bit
// RC4 (R3) 1.4, 128-bit AES (R4, when the file is 1.6 or later anyway) 1.6, 256-bit AES (R6) 1.7.
int applySecurity(QPDFWriter& writer, const CPDFSecurityInfo& security, int minorVersion);

} // namespace pdf::detail
