/*
 * Implements DispatchArgs' checked getters and the helpers that DispatchObject::InvokeNamed relies
 * on. ArrangeArguments puts positional and named arguments into parameter order, NameEquals
 * matches names ignoring ASCII case, and FailWithText turns a failure into an HRESULT plus the
 * thread's error text. Each getter wraps its Variant conversion so that a failure names the
 * one-based argument it came from.
 */
#include "platform/com/Dispatch.h"

#include "platform/text/Utf16.h"

#include <algorithm>

namespace corvane::com {

namespace {
// Rethrows a conversion failure with the same HRESULT and the argument's one-based position before
// its text. For example, i = 0 failing with "overflow" becomes "argument 1: overflow". Other
// exceptions pass through unchanged.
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

bool DispatchArgs::IsMissing(size_t i) const {
    const Variant& v = (*this)[i];
    // A left-out optional argument is known only by this exact pairing, which ArrangeArguments
    // writes into every slot nobody filled.
    return v.vt() == VT_ERROR && v.integral() == DISP_E_PARAMNOTFOUND;
}

namespace detail {

// Example: args [a, c], names ["Mode"], params ["name", "size", "mode"], argCount 3, required 1.
// That gives positional 1, most 3 and least 1. a goes to slot 0, Mode matches p = 2, and slot 1
// stays missing. Since least is 1 the result is S_OK, with positionOf = [0, 2].
HRESULT ArrangeArguments(const std::vector<Variant>& args, const std::vector<std::u16string>& names,
                         const std::vector<std::u16string_view>& params, int argCount, int required,
                         std::vector<Variant>& arranged, std::vector<size_t>& positionOf) {
    if (names.size() > args.size()) return E_INVALIDARG;
    size_t positional = args.size() - names.size();
    // With argCount -1 the member gets exactly as many slots as were passed. required is clamped
    // so it never exceeds the slot count.
    size_t most = argCount < 0 ? args.size() : static_cast<size_t>(argCount);
    size_t least = required < 0 ? most : std::min(most, static_cast<size_t>(required));
    if (positional > most) return DISP_E_BADPARAMCOUNT;
    arranged.assign(most, Variant::Error(DISP_E_PARAMNOTFOUND));
    std::vector<bool> given(most, false);
    positionOf.assign(args.size(), 0);
    for (size_t i = 0; i < positional; ++i) {
        arranged[i] = args[i];
        given[i] = true;
        positionOf[i] = i;
    }
    for (size_t n = 0; n < names.size(); ++n) {
        size_t at = most;
        // When params repeat a name, the last match wins. Parameters at or beyond `most` cannot be
        // named.
        for (size_t p = 0; p < params.size() && p < most; ++p)
            if (NameEquals(params[p], names[n])) at = p;
        // An unknown name, or a parameter given twice.
        if (at == most || given[at]) return DISP_E_PARAMNOTFOUND;
        arranged[at] = args[positional + n];
        given[at] = true;
        positionOf[positional + n] = at;
    }
    for (size_t i = 0; i < least; ++i)
        if (!given[i]) return names.empty() ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
    return S_OK;
}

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
    // Replaces any earlier error info on this thread, with an empty source.
    SetErrorInfo({platform::toUtf16(utf8Text), {}});
    return hr;
}

} // namespace detail

} // namespace corvane::com
