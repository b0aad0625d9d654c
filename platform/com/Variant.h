#pragma once
// VARIANT as a value type: a VT code and the value it tags. Automation arguments, results and
// properties are Variants; strings are UTF-16 (BSTR text), objects hold one reference.

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

#include <cstdint>
#include <string>

namespace corvane::com {

enum VARTYPE : uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_UI4 = 19,
    VT_I8 = 20,
};

// VARIANT_BOOL: true is all bits set.
inline constexpr int16_t VARIANT_TRUE = -1;
inline constexpr int16_t VARIANT_FALSE = 0;

class Variant {
public:
    Variant() = default; // VT_EMPTY
    Variant(int32_t v) : vt_(VT_I4), i_(v) {}
    Variant(uint32_t v) : vt_(VT_UI4), i_(v) {}
    Variant(double v) : vt_(VT_R8), d_(v) {}
    Variant(std::u16string v) : vt_(VT_BSTR), s_(std::move(v)) {}
    Variant(std::u16string_view v) : vt_(VT_BSTR), s_(v) {}
    Variant(const char16_t* v) : vt_(VT_BSTR), s_(v) {}
    Variant(ComPtr<IDispatch> v);
    Variant(ComPtr<IUnknown> v);
    Variant(bool) = delete; // say Variant::Bool, so no pointer turns into a flag unseen

    static Variant Null();
    static Variant Bool(bool v);
    static Variant I2(int16_t v);
    static Variant UI1(uint8_t v);
    static Variant I8(int64_t v);
    static Variant Date(double oleDate);
    static Variant Error(HRESULT scode);
    // A Variant of the given integral type; throws ComError(DISP_E_BADVARTYPE) when `vt` is not
    // an integral type or DISP_E_OVERFLOW when the value does not fit it.
    static Variant Integral(VARTYPE vt, int64_t value);

    VARTYPE vt() const { return vt_; }
    bool IsEmpty() const { return vt_ == VT_EMPTY; }

    // The held value without conversion; throws ComError(DISP_E_TYPEMISMATCH) when `vt` differs.
    const std::u16string& bstr() const;
    int64_t integral() const; // I2, I4, UI1, UI4, I8, BOOL (-1/0), ERROR
    double real() const;      // R8, DATE
    IDispatch* dispatch() const;
    IUnknown* unknown() const; // VT_UNKNOWN or VT_DISPATCH

    // Conversions as automation makes them (VariantChangeType): numbers between each other and
    // to and from their decimal text, booleans as -1/0 and "True"/"False". Throw ComError with
    // DISP_E_TYPEMISMATCH (no conversion) or DISP_E_OVERFLOW (out of range).
    Variant ChangeType(VARTYPE to) const;
    std::u16string ToString() const;
    int32_t ToI4() const;
    uint32_t ToUI4() const;
    double ToR8() const;
    bool ToBool() const;

    friend bool operator==(const Variant& a, const Variant& b);

private:
    VARTYPE vt_ = VT_EMPTY;
    int64_t i_ = 0;
    double d_ = 0;
    std::u16string s_;
    ComPtr<IUnknown> p_;
};

} // namespace corvane::com
