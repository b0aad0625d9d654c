/*
 * Converts Variants to and from the D-Bus struct of a VT code and a value. ToWire picks one D-Bus
 * value type per VT, and FromWire reads the value back by that same VT, so the two switches must
 * stay paired. A form FromWire does not expect arrives as DISP_E_BADVARTYPE. Objects never travel
 * themselves; the caller's export and import callbacks map them to numbers and back.
 */
#include "platform/com/WireVariant.h"

#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/text/Utf16.h"

namespace corvane::com::detail {

// Copies the UTF-16 code units as they are, without checking them, so NULs and lone surrogates
// survive; FromUnits reverses it exactly.
std::vector<uint16_t> ToUnits(const std::u16string& text) {
    return std::vector<uint16_t>(text.begin(), text.end());
}

std::u16string FromUnits(const std::vector<uint16_t>& units) {
    return std::u16string(units.begin(), units.end());
}

namespace {
// Text that a D-Bus string carries unchanged: no NUL, no unpaired surrogate. Such text travels
// as UTF-8, which the bus copies whole; any other as code units, one by one.
bool IsPlainText(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == 0) return false;
        // A high surrogate passes only when a low one follows, and the pair is skipped together:
        // D83D DE00 is plain, while a lone D800 is not.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}
} // namespace

WireVariant ToWire(const Variant& v, const ObjectExport& exportObject) {
    sdbus::Variant value;
    switch (v.vt()) {
    case VT_EMPTY:
    case VT_NULL:
        // A D-Bus variant must hold some value, so empty and null send a byte 0 that FromWire
        // ignores, deciding by the VT code alone.
        value = sdbus::Variant(uint8_t(0));
        break;
    case VT_I2:
        value = sdbus::Variant(static_cast<int16_t>(v.integral()));
        break;
    case VT_I4:
    case VT_ERROR:
        value = sdbus::Variant(static_cast<int32_t>(v.integral()));
        break;
    case VT_UI1:
        value = sdbus::Variant(static_cast<uint8_t>(v.integral()));
        break;
    case VT_UI4:
        value = sdbus::Variant(static_cast<uint32_t>(v.integral()));
        break;
    case VT_I8:
        value = sdbus::Variant(static_cast<int64_t>(v.integral()));
        break;
    case VT_BOOL:
        // Sent as a D-Bus boolean; FromWire rebuilds it through Variant::Bool, so the -1 form
        // comes back.
        value = sdbus::Variant(v.integral() != 0);
        break;
    case VT_R8:
    case VT_DATE:
        value = sdbus::Variant(v.real());
        break;
    case VT_BSTR:
        // Choosing per string keeps ordinary text as a D-Bus string while any BSTR still arrives
        // unit for unit; FromWire accepts either form under VT_BSTR.
        value = IsPlainText(v.bstr()) ? sdbus::Variant(platform::toUtf8(v.bstr()))
                                      : sdbus::Variant(ToUnits(v.bstr()));
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        ComPtr<IUnknown> object(v.unknown());
        // A null object travels as 0 without calling exportObject, so the callback only ever sees
        // real objects.
        value = sdbus::Variant(object ? exportObject(object) : uint64_t(0));
        break;
    }
    }
    return WireVariant(static_cast<uint16_t>(v.vt()), std::move(value));
}

namespace {
template <class T> T Take(const sdbus::Variant& value, uint16_t vt) {
    // The message names the signature that did arrive; an int32 sent where VT_I2 expects int16
    // fails here instead of being narrowed.
    if (!value.containsValueOfType<T>())
        throw ComError(DISP_E_BADVARTYPE, "a value of type " + std::to_string(vt) +
                                              " arrived in the wrong form " +
                                              value.peekValueType());
    return value.get<T>();
}
} // namespace

Variant FromWire(const WireVariant& wire, const ObjectImport& importObject) {
    uint16_t vt = std::get<0>(wire);
    const sdbus::Variant& value = std::get<1>(wire);
    switch (vt) {
    case VT_EMPTY:
        return Variant();
    case VT_NULL:
        return Variant::Null();
    case VT_I2:
        return Variant::I2(Take<int16_t>(value, vt));
    case VT_I4:
        return Variant(Take<int32_t>(value, vt));
    case VT_ERROR:
        return Variant::Error(Take<int32_t>(value, vt));
    case VT_UI1:
        return Variant::UI1(Take<uint8_t>(value, vt));
    case VT_UI4:
        return Variant(Take<uint32_t>(value, vt));
    case VT_I8:
        return Variant::I8(Take<int64_t>(value, vt));
    case VT_BOOL:
        return Variant::Bool(Take<bool>(value, vt));
    case VT_R8:
        return Variant(Take<double>(value, vt));
    case VT_DATE:
        return Variant::Date(Take<double>(value, vt));
    case VT_BSTR:
        // UTF-8 text is tried first; anything else must be the code-unit array, or Take throws.
        if (value.containsValueOfType<std::string>())
            return Variant(platform::toUtf16(value.get<std::string>()));
        return Variant(FromUnits(Take<std::vector<uint16_t>>(value, vt)));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        uint64_t id = Take<uint64_t>(value, vt);
        // 0 maps back to a null object without consulting importObject, mirroring ToWire.
        ComPtr<IUnknown> object = id ? importObject(id) : ComPtr<IUnknown>();
        if (vt == VT_UNKNOWN) return Variant(object);
        // For VT_DISPATCH the imported object is asked for IDispatch, so the Variant keeps its
        // dispatch tag.
        return Variant(QueryInterface<IDispatch>(object));
    }
    default:
        throw ComError(DISP_E_BADVARTYPE,
                       "values of type " + std::to_string(vt) + " cannot cross between processes");
    }
}

std::vector<WireVariant> ToWire(const std::vector<Variant>& values,
                                const ObjectExport& exportObject) {
    std::vector<WireVariant> out;
    out.reserve(values.size());
    for (const auto& v : values)
        out.push_back(ToWire(v, exportObject));
    return out;
}

std::vector<Variant> FromWire(const std::vector<WireVariant>& wire,
                              const ObjectImport& importObject) {
    // The elements are converted in order, and the first one that throws ends the whole
    // conversion.
    std::vector<Variant> out;
    out.reserve(wire.size());
    for (const auto& w : wire)
        out.push_back(FromWire(w, importObject));
    return out;
}

} // namespace corvane::com::detail
