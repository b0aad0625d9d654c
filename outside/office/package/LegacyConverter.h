#pragma once
// Legacy binary Office files (Word 97-2003 .doc, Excel .xls, PowerPoint .ppt) become OOXML
// packages through LibreOffice's converter, run headless when `soffice` is installed: with an
// argument vector, in a private temporary folder with a profile of its own (so a running
// LibreOffice of the user is neither used nor disturbed), under a time limit, and cleaned up
// afterwards whatever happens.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "outside/office/package/DocumentKind.h"

namespace corvane::office {

struct LegacyConversion {
    // The converter program, looked up on PATH; the environment variable CORVANE_SOFFICE names
    // another one.
    std::string program = "soffice";
    std::chrono::seconds timeout{180};
};

// The package the converter makes of a legacy file of `kind`. Throws PackageError:
// ConverterMissing (with what to install) when the program is not there, ConversionFailed when
// it ends without a document, fails, or runs past the time limit.
std::vector<uint8_t> convertLegacyFile(std::span<const uint8_t> bytes, DocumentKind kind,
                                       const LegacyConversion& options = {});

// Whether a converter is installed (tests skip without one).
bool legacyConverterAvailable(const LegacyConversion& options = {});

} // namespace corvane::office
