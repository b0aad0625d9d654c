#pragma once
// Checks a password against the hash a document stores for its editing protection
// (w:documentProtection with w:hashValue, w:saltValue, w:spinCount and w:algorithmName).

#include <string>

#include "outside/office/word/model/WordDocument.h"

namespace corvane::office::word {

// True when `password` gives the stored hash. Protection stored in the older form (w:hash with
// a cryptographic provider) cannot be checked and never matches.
bool protectionPasswordMatches(const Settings& settings, std::u16string_view password);

} // namespace corvane::office::word
