#include "platform/com/Dispatch.h"

#include "platform/text/Utf16.h"

namespace corvane::com {

namespace {
template <class F> auto Converted(size_t i, const Variant& v, F convert) {
    try {
        return convert(v);
    } catch (const ComError& e) {
        throw ComError(e.Error(), "argument " + std::to_string(i + 1) + ": " + e.Description());
    }
}
} // namespace

std::u16string DispatchArgs::Str(size_t i) const {
    return Converted(i, (*this)[i], [](const Variant& v) { return v.ToString(); });
}
int32_t DispatchArgs::I4(size_t i) const {
    return Converted(i, (*this)[i], [](const Variant& v) { return v.ToI4(); });
}
uint32_t DispatchArgs::UI4(size_t i) const {
    return Converted(i, (*this)[i], [](const Variant& v) { return v.ToUI4(); });
}
double DispatchArgs::R8(size_t i) const {
    return Converted(i, (*this)[i], [](const Variant& v) { return v.ToR8(); });
}
bool DispatchArgs::Bool(size_t i) const {
    return Converted(i, (*this)[i], [](const Variant& v) { return v.ToBool(); });
}

namespace detail {

bool NameEquals(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

HRESULT FailWithText(HRESULT hr, const char* utf8Text) {
    // A handler that throws a success code still failed: callers must not read it as success.
    if (Succeeded(hr)) hr = E_FAIL;
    SetErrorInfo({platform::toUtf16(utf8Text), {}});
    return hr;
}

} // namespace detail

} // namespace corvane::com
