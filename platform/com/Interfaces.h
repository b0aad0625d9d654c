#pragma once
// The two interfaces every object shares: IUnknown (reference count and interface lookup by IID)
// and IDispatch (members called by DISPID, found by name). Interface classes name their IID as
// `kIid` and the interface they extend as `Base`, so ComObject answers QueryInterface for the
// whole chain.

#include "platform/com/HResult.h"
#include "platform/guid/Guid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::com {

using IID = platform::Guid;
using CLSID = platform::Guid;

// A GUID written in braced text form, checked at compile time: GuidOf("{...}").
consteval platform::Guid GuidOf(const char (&text)[39]) {
    auto hex = [&](int at, int digits) {
        uint32_t v = 0;
        for (int i = 0; i < digits; ++i) {
            char c = text[at + i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : throw "GuidOf: not a hexadecimal digit";
            v = v * 16 + static_cast<uint32_t>(d);
        }
        return v;
    };
    if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
        text[37] != '}')
        throw "GuidOf: not a braced GUID";
    platform::Guid g;
    g.data1 = hex(1, 8);
    g.data2 = static_cast<uint16_t>(hex(10, 4));
    g.data3 = static_cast<uint16_t>(hex(15, 4));
    const int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i)
        g.data4[i] = static_cast<uint8_t>(hex(at[i], 2));
    return g;
}

// Orders GUIDs so they can key ordered maps.
struct GuidLess {
    bool operator()(const platform::Guid& a, const platform::Guid& b) const {
        return a.toBytes() < b.toBytes();
    }
};

class IUnknown {
public:
    static constexpr IID kIid = GuidOf("{00000000-0000-0000-C000-000000000046}");

    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // On success `*out` holds a new reference to the interface `iid` names (cast to that
    // interface's class); on failure it is null and the result is E_NOINTERFACE.
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;

protected:
    virtual ~IUnknown() = default;
};

class Variant;
using DISPID = int32_t;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;

// What kind of call Invoke makes; a property get and put may share one DISPID.
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;

class IDispatch : public IUnknown {
public:
    static constexpr IID kIid = GuidOf("{00020400-0000-0000-C000-000000000046}");
    using Base = IUnknown;

    // The DISPID of a member, its name compared without regard to ASCII letter case;
    // DISP_E_UNKNOWNNAME when there is none.
    virtual HRESULT GetIDsOfNames(std::u16string_view name, DISPID* id) = 0;
    // Calls member `id`. `args` are in call order (the first argument first; a property put
    // passes the new value last). A by-reference argument is written back into `args`.
    // `result` may be null when the caller does not want one. A failure may leave a text in the
    // thread's error info (ErrorInfo.h).
    virtual HRESULT Invoke(DISPID id, uint16_t flags, std::vector<Variant>& args,
                           Variant* result) = 0;
    // As Invoke, with the last `names.size()` entries of `args` passed by parameter name
    // (names[i] names args[args.size() - names.size() + i]). Objects that take no named
    // arguments answer DISP_E_NONAMEDARGS when there are any.
    virtual HRESULT InvokeNamed(DISPID id, uint16_t flags, std::vector<Variant>& args,
                                const std::vector<std::u16string>& names, Variant* result) {
        if (names.empty()) return Invoke(id, flags, args, result);
        return DISP_E_NONAMEDARGS;
    }
};

} // namespace corvane::com
