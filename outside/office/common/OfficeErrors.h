#pragma once
// Errors as the Office applications raise them through automation: an HRESULT (0x800A0000 plus
// the application's error number for its own errors) with a text as the thread's error
// information. A member handler throws; the dispatch layer turns it into the result and text.
//
//     if (index < 1 || index > count) raiseOfficeError(kWordNoSuchMember, "The requested member of the collection does not exist.");

#include <filesystem>
#include <string>

#include "outside/office/package/DocumentKind.h"
#include "outside/office/package/PackageError.h"
#include "platform/com/HResult.h"

namespace corvane::office {

// 0x800A0000 | number: the form of an application's own error number.
constexpr com::HRESULT officeError(uint16_t number)
{
    return static_cast<com::HRESULT>(0x800A0000u | number);
}

inline constexpr com::HRESULT kWordWrongPassword = officeError(5408);   // 0x800A1520
inline constexpr com::HRESULT kWordNoSuchMember = officeError(5941);    // 0x800A1735
inline constexpr com::HRESULT kWordCommandFailed = officeError(4198);   // 0x800A1066
inline constexpr com::HRESULT kWordFileNotFound = officeError(5174);    // 0x800A1436
inline constexpr com::HRESULT kWordFileCorrupt = officeError(5792);     // 0x800A16A0
inline constexpr com::HRESULT kWordBadParameter = officeError(5843);    // 0x800A16D3
inline constexpr com::HRESULT kExcelError = officeError(1004);          // 0x800A03EC
inline constexpr com::HRESULT kInvalidArgument = officeError(5);        // "Invalid procedure call or argument"
inline constexpr com::HRESULT kSubscriptOutOfRange = static_cast<com::HRESULT>(0x8002000B); // DISP_E_BADINDEX

// Throws com::ComError(hr, text).
[[noreturn]] void raiseOfficeError(com::HRESULT hr, const std::string& text);

// The error an application raises when `Open` fails with `error`: Word 0x800A1520 for a missing
// or wrong password and its file errors otherwise; Excel 0x800A03EC for everything; PowerPoint
// E_FAIL with a description for a password, and a code of its own for every other failure (so
// that a caller can tell the two apart). The text names the file and says what happened.
[[noreturn]] void raiseOpenError(DocumentKind host, const PackageError& error, const std::filesystem::path& file);

} // namespace corvane::office
