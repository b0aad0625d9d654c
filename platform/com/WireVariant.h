#pragma once
// How a Variant travels in a D-Bus message: a struct of the VT code and a D-Bus variant holding
// the value (strings as UTF-8, or as arrays of UTF-16 code units when they hold a NUL or an
// unpaired surrogate, so any BSTR crosses unchanged; objects as the number under which the
// sending side holds them, 0 for none).

#include "platform/com/Variant.h"

#include <cstdint>
#include <functional>
#include <sdbus-c++/sdbus-c++.h>
#include <vector>

namespace corvane::com::detail {

using WireVariant = sdbus::Struct<uint16_t, sdbus::Variant>;

// Gives the number an object travels under; throws ComError when objects cannot be passed.
using ObjectExport = std::function<uint64_t(ComPtr<IUnknown>)>;
// Gives the object for a number received; throws ComError when there is none.
using ObjectImport = std::function<ComPtr<IUnknown>(uint64_t)>;

WireVariant ToWire(const Variant& value, const ObjectExport& exportObject);
// Throws ComError(DISP_E_BADVARTYPE) for a VT code or value shape this side does not know.
Variant FromWire(const WireVariant& wire, const ObjectImport& importObject);

std::vector<WireVariant> ToWire(const std::vector<Variant>& values,
                                const ObjectExport& exportObject);
std::vector<Variant> FromWire(const std::vector<WireVariant>& wire,
                              const ObjectImport& importObject);

std::vector<uint16_t> ToUnits(const std::u16string& text);
std::u16string FromUnits(const std::vector<uint16_t>& units);

} // namespace corvane::com::detail
