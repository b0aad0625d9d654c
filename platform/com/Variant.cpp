/*
 * Implements Variant's construction, typed access and conversion. Every integral factory goes
 * through Integral, which checks the type and range once, so any stored i_ fits its VT. The
 * accessors return the raw field only when vt_ matches. ChangeType is the single conversion path:
 * the To* helpers call it and read the field the target fills, and it reaches text through
 * ParseNumber and FormatReal.
 */
#include "platform/com/Variant.h"

#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace corvane::com {

namespace {

// The kinds whose value lives in i_; VT_BOOL and VT_ERROR count too, so integral() and the
// conversions treat them as numbers.
bool IsIntegral(VARTYPE vt) {
    switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI4:
    case VT_I8:
    case VT_BOOL:
    case VT_ERROR:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void Mismatch(VARTYPE from, VARTYPE to) {
    throw ComError(DISP_E_TYPEMISMATCH, "cannot convert a value of type " + std::to_string(from) +
                                            " to type " + std::to_string(to));
}

// VT_I8 and VT_BOOL fall to the default and accept any int64_t, which is why Integral normalizes a
// boolean before calling this; VT_UI1 with 256 gives false.
bool Fits(VARTYPE vt, int64_t v) {
    switch (vt) {
    case VT_I2:
        return v >= INT16_MIN && v <= INT16_MAX;
    case VT_I4:
    case VT_ERROR:
        return v >= INT32_MIN && v <= INT32_MAX;
    case VT_UI1:
        return v >= 0 && v <= UINT8_MAX;
    case VT_UI4:
        return v >= 0 && v <= UINT32_MAX;
    default:
        return true;
    }
}

// Decimal text to a number as automation reads it: optional blanks and sign, digits, optional
// fraction and exponent. Nothing when the text is not a number.
std::optional<double> ParseNumber(const std::u16string& text) {
    std::string ascii;
    for (char16_t c : text) {
        // A non-ASCII unit, such as a full-width digit, makes the whole text no number rather than
        // being dropped.
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    size_t a = ascii.find_first_not_of(" \t"), b = ascii.find_last_not_of(" \t");
    if (a == std::string::npos) return std::nullopt;
    ascii = ascii.substr(a, b - a + 1);
    // Only digits, signs, points and exponent letters may remain, so stod never sees forms like
    // "0x1A", "inf" or "nan". "1e400" passes this filter but makes stod throw out_of_range, which
    // the catch turns into no number.
    if (ascii.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    try {
        size_t used = 0;
        double v = std::stod(ascii, &used);
        // A partial parse fails: for "1.5.2" stod stops after "1.5", so used is 3 of 5.
        if (used != ascii.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::u16string FormatReal(double v) {
    char buf[40];
    // %.15g keeps fifteen significant digits and picks plain or exponent form: 2.5 gives "2.5",
    // 1e20 gives "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return platform::toUtf16(buf);
}

} // namespace

Variant::Variant(ComPtr<IDispatch> v) : vt_(VT_DISPATCH), p_(v) {}
Variant::Variant(ComPtr<IUnknown> v) : vt_(VT_UNKNOWN), p_(std::move(v)) {}

Variant Variant::Null() {
    Variant v;
    v.vt_ = VT_NULL;
    return v;
}
Variant Variant::Bool(bool b) {
    return Integral(VT_BOOL, b ? VARIANT_TRUE : VARIANT_FALSE);
}
Variant Variant::I2(int16_t v) {
    return Integral(VT_I2, v);
}
Variant Variant::UI1(uint8_t v) {
    return Integral(VT_UI1, v);
}
Variant Variant::I8(int64_t v) {
    return Integral(VT_I8, v);
}
Variant Variant::Error(HRESULT scode) {
    return Integral(VT_ERROR, scode);
}
Variant Variant::Date(double oleDate) {
    Variant v(oleDate);
    v.vt_ = VT_DATE;
    return v;
}

Variant Variant::Integral(VARTYPE vt, int64_t value) {
    if (!IsIntegral(vt)) throw ComError(DISP_E_BADVARTYPE, "not an integral type");
    // Any nonzero value is stored as -1, so Integral(VT_BOOL, 5).integral() is -1 and two true
    // booleans compare equal.
    if (vt == VT_BOOL) value = value ? VARIANT_TRUE : VARIANT_FALSE;
    if (!Fits(vt, value))
        throw ComError(DISP_E_OVERFLOW,
                       std::to_string(value) + " does not fit type " + std::to_string(vt));
    Variant v;
    v.vt_ = vt;
    v.i_ = value;
    return v;
}

const std::u16string& Variant::bstr() const {
    if (vt_ != VT_BSTR) Mismatch(vt_, VT_BSTR);
    return s_;
}
int64_t Variant::integral() const {
    if (!IsIntegral(vt_)) Mismatch(vt_, VT_I8);
    return i_;
}
double Variant::real() const {
    if (vt_ != VT_R8 && vt_ != VT_DATE) Mismatch(vt_, VT_R8);
    return d_;
}
IDispatch* Variant::dispatch() const {
    if (vt_ != VT_DISPATCH) Mismatch(vt_, VT_DISPATCH);
    return static_cast<IDispatch*>(p_.get());
}
IUnknown* Variant::unknown() const {
    if (vt_ != VT_UNKNOWN && vt_ != VT_DISPATCH) Mismatch(vt_, VT_UNKNOWN);
    return p_.get();
}

Variant Variant::ChangeType(VARTYPE to) const {
    // A same-type request returns a copy before any other check, so even VT_NULL to VT_NULL and
    // VT_ERROR to VT_ERROR succeed.
    if (to == vt_) return *this;
    // An object converts through its value (the member with DISPID_VALUE), as automation does.
    if (vt_ == VT_DISPATCH && to != VT_UNKNOWN) {
        IDispatch* object = dispatch();
        std::vector<Variant> none;
        Variant value;
        // A value that is itself an object is refused rather than followed, so conversion never
        // chains through objects; a null object or a failing Invoke also ends as a type mismatch.
        if (!object || Failed(object->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, none, &value)) ||
            value.vt() == VT_DISPATCH)
            Mismatch(vt_, to);
        return value.ChangeType(to);
    }
    if (vt_ == VT_NULL || vt_ == VT_ERROR || to == VT_ERROR || to == VT_NULL) Mismatch(vt_, to);
    switch (to) {
    case VT_EMPTY:
        // Mismatch never returns, so no case falls through into the next.
        Mismatch(vt_, to);
    case VT_BSTR:
        if (vt_ == VT_EMPTY) return Variant(std::u16string());
        // Checked before the general integral branch, which would print a boolean as "-1".
        if (vt_ == VT_BOOL) return Variant(std::u16string(i_ ? u"True" : u"False"));
        if (IsIntegral(vt_)) return Variant(platform::toUtf16(std::to_string(i_)));
        if (vt_ == VT_R8 || vt_ == VT_DATE) return Variant(FormatReal(d_));
        Mismatch(vt_, to);
    case VT_R8:
    case VT_DATE: {
        double v;
        if (vt_ == VT_EMPTY)
            v = 0;
        else if (IsIntegral(vt_))
            v = static_cast<double>(i_);
        else if (vt_ == VT_R8 || vt_ == VT_DATE)
            v = d_;
        else if (vt_ == VT_BSTR) {
            auto n = ParseNumber(s_);
            if (!n) Mismatch(vt_, to);
            v = *n;
        } else
            Mismatch(vt_, to);
        return to == VT_DATE ? Date(v) : Variant(v);
    }
    default: {
        if (!IsIntegral(to)) Mismatch(vt_, to);
        int64_t v;
        if (vt_ == VT_EMPTY)
            v = 0;
        else if (IsIntegral(vt_))
            v = i_;
        else if (vt_ == VT_BSTR && to == VT_BOOL && (s_ == u"True" || s_ == u"true"))
            v = 1;
        else if (vt_ == VT_BSTR && to == VT_BOOL && (s_ == u"False" || s_ == u"false"))
            v = 0;
        else {
            double r;
            if (vt_ == VT_R8 || vt_ == VT_DATE)
                r = d_;
            else if (vt_ == VT_BSTR) {
                auto n = ParseNumber(s_);
                if (!n) Mismatch(vt_, to);
                r = *n;
            } else
                Mismatch(vt_, to);
            // Automation rounds half to even.
            r = std::nearbyint(r);
            // The bound stays below the int64_t limit of about 9.22e18, so the cast is defined. It
            // is written negated so that a NaN held in an R8 also fails here.
            if (!(r >= -9.2e18 && r <= 9.2e18))
                throw ComError(DISP_E_OVERFLOW, "value out of range");
            v = static_cast<int64_t>(r);
        }
        // Integral applies the range check of the target type, so 300.0 to VT_UI1 throws
        // DISP_E_OVERFLOW.
        return Integral(to, v);
    }
    }
}

std::u16string Variant::ToString() const {
    return ChangeType(VT_BSTR).s_;
}
int32_t Variant::ToI4() const {
    // The cast loses nothing because ChangeType already checked the value against VT_I4's range.
    return static_cast<int32_t>(ChangeType(VT_I4).i_);
}
uint32_t Variant::ToUI4() const {
    return static_cast<uint32_t>(ChangeType(VT_UI4).i_);
}
double Variant::ToR8() const {
    return ChangeType(VT_R8).d_;
}
bool Variant::ToBool() const {
    // The number 0 and the text "false" give false; "3" is stored as -1 and gives true.
    return ChangeType(VT_BOOL).i_ != 0;
}

bool operator==(const Variant& a, const Variant& b) {
    // Different tags are never equal, so Variant(int32_t(2)) differs from Variant::I8(2). Objects
    // compare by pointer identity and reals by ==, so a NaN never equals itself.
    if (a.vt_ != b.vt_) return false;
    switch (a.vt_) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return a.s_ == b.s_;
    case VT_R8:
    case VT_DATE:
        return a.d_ == b.d_;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return a.p_ == b.p_;
    default:
        return a.i_ == b.i_;
    }
}

} // namespace corvane::com
