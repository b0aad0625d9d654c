/*
 * Holds one error-info slot per thread. Setting replaces it, getting takes and empties it, and
 * RaiseWithErrorInfo takes it even on success so no stale text lingers.
 */
#include "platform/com/ErrorInfo.h"

#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"

#include <utility>

namespace corvane::com {

namespace {
thread_local std::optional<ErrorInfo> current;
}

void SetErrorInfo(ErrorInfo info) {
    current = std::move(info);
}

std::optional<ErrorInfo> GetErrorInfo() {
    return std::exchange(current, std::nullopt);
}

void ClearErrorInfo() {
    current.reset();
}

void RaiseWithErrorInfo(HRESULT hr) {
    auto info = GetErrorInfo();
    if (Failed(hr)) throw ComError(hr, info ? platform::toUtf8(info->description) : std::string());
}

} // namespace corvane::com
