/*
 * Builds ComError's message from the description and the HRESULT as eight hex digits, and provides
 * a helper that throws only on failure.
 */
#include "platform/com/ComError.h"

#include <cstdio>

namespace corvane::com {

namespace {
std::string messageFor(HRESULT hr, const std::string& description) {
    char code[32];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    // For example, hr 0x80004005 with text "x" reads "x (0x80004005)"; an empty description gives
    // "COM error 0x80004005".
    return description.empty() ? std::string("COM error ") + code
                               : description + " (" + code + ")";
}
} // namespace

ComError::ComError(HRESULT hr, const std::string& description)
    : std::runtime_error(messageFor(hr, description)), hr_(hr), description_(description) {}

void RaiseOnFailure(HRESULT hr, const std::string& description) {
    if (Failed(hr)) throw ComError(hr, description);
}

} // namespace corvane::com
