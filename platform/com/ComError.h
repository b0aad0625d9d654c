#pragma once
// A failed result raised as an exception at the call site, with the error text that came with it.

#include <stdexcept>
#include <string>

#include "platform/com/HResult.h"

namespace corvane::com {

class ComError : public std::runtime_error {
public:
    ComError(HRESULT hr, const std::string& description);
    HRESULT Error() const { return hr_; }
    // The text that came with the failure; empty when none did.
    const std::string& Description() const { return description_; }

private:
    HRESULT hr_;
    std::string description_;
};

// Throws ComError when `hr` is a failure.
void RaiseOnFailure(HRESULT hr, const std::string& description = {});

} // namespace corvane::com
