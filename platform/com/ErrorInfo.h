#pragma once
// The thread's COM error information: the text a failing method leaves for its caller beside
// the HRESULT. A method sets it just before returning a failure; the caller takes it right after
// the call (taking clears it), as SetErrorInfo and GetErrorInfo do.

#include "platform/com/HResult.h"

#include <optional>
#include <string>

namespace corvane::com {

struct ErrorInfo {
    std::u16string description;
    std::u16string source; // who raised it, e.g. a ProgID; may be empty
};

void SetErrorInfo(ErrorInfo info);
// The error info of this thread, if any; the slot is empty afterwards.
std::optional<ErrorInfo> GetErrorInfo();
void ClearErrorInfo();

// Throws ComError with `hr` and the thread's error text (taken) when `hr` is a failure; a success
// clears stale error info.
void RaiseWithErrorInfo(HRESULT hr);

} // namespace corvane::com
