#pragma once
// Word's run-time errors as automation clients see them (the number, 0x800A0000 + number as the
// HRESULT, and Word's text).

#include <string>

#include "outside/office/common/OfficeErrors.h"

namespace corvane::office::word {

inline constexpr int kErrNoDocument = 4248;      // no document is open
inline constexpr int kErrBadParameter = 4120;
inline constexpr int kErrValueOutOfRange = 4608;
inline constexpr int kErrLocked = 4605;          // protected, or not available here
inline constexpr int kErrCommandFailed = 4198;
inline constexpr int kErrFileNotFound = 5174;
inline constexpr int kErrWrongPassword = 5408;   // 0x800A1520: the password to open
inline constexpr int kErrPrinter = 5216;
inline constexpr int kErrProtectionPassword = 5485;
inline constexpr int kErrCorrupt = 5792;
inline constexpr int kErrDeleted = 5825;         // the object's document was closed
inline constexpr int kErrNoSuchMember = 5941;    // a bad collection index or name

[[noreturn]] void RaiseWordError(int number);
[[noreturn]] void RaiseWordError(int number, const std::string& detail);

} // namespace corvane::office::word
