#pragma once
// IDispatch for free: a class lists its members once (DISPID, name, call kind, argument count,
// handler) and DispatchObject answers GetIDsOfNames and Invoke from that list. A handler that
// throws ComError returns its HRESULT with the text as the thread's error info; any other
// exception becomes E_FAIL with the exception's text.
//
//   class Counter : public DispatchObject<Counter, ICounter> {
//   public:
//       static std::span<const DispatchMember<Counter>> Members() {
//           static const DispatchMember<Counter> members[] = {
//               {1, u"Add", DISPATCH_METHOD, 1,
//                [](Counter& self, DispatchArgs& a, Variant&) { return self.Add(a.I4(0)); }},
//               {2, u"Total", DISPATCH_PROPERTYGET, 0,
//                [](Counter& self, DispatchArgs&, Variant& r) { r = self.total_; return S_OK; }},
//           };
//           return members;
//       }
//       ...
//   };

#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

#include <span>
#include <string>
#include <vector>

namespace corvane::com {

// The arguments of one Invoke, in call order, with checked conversions. Each getter throws
// ComError(DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW) when argument `i` cannot be converted.
class DispatchArgs {
public:
    explicit DispatchArgs(std::vector<Variant>& values) : values_(values) {}
    size_t Count() const { return values_.size(); }
    const Variant& operator[](size_t i) const { return values_.at(i); }
    std::u16string Str(size_t i) const;
    int32_t I4(size_t i) const;
    uint32_t UI4(size_t i) const;
    double R8(size_t i) const;
    bool Bool(size_t i) const;
    // Whether optional argument `i` was left out (VT_ERROR holding DISP_E_PARAMNOTFOUND).
    bool IsMissing(size_t i) const;
    // Writes a by-reference (out) argument back to the caller.
    void SetOut(size_t i, Variant value) { values_.at(i) = std::move(value); }

private:
    std::vector<Variant>& values_;
};

template <class Self> struct DispatchMember {
    DISPID id;
    std::u16string_view name;
    uint16_t kinds; // the DISPATCH_ flags this entry serves
    int argCount;   // the most arguments it takes; -1: any count
    HRESULT (*call)(Self& self, DispatchArgs& args, Variant& result);
    // Parameter names, for arguments passed by name (compared without regard to letter case).
    std::vector<std::u16string_view> params = {};
    // How many leading arguments must be given; -1: all of argCount. An optional argument not
    // given reaches the handler as missing (DispatchArgs::IsMissing), as automation passes it.
    int required = -1;
};

namespace detail {
bool NameEquals(std::u16string_view a, std::u16string_view b);
// Places named arguments at their parameters' positions and fills optional ones left out as
// missing. `positionOf[i]` tells where args[i] went, to write by-reference values back.
HRESULT ArrangeArguments(const std::vector<Variant>& args, const std::vector<std::u16string>& names,
                         const std::vector<std::u16string_view>& params, int argCount, int required,
                         std::vector<Variant>& arranged, std::vector<size_t>& positionOf);
// Runs `body`, turning exceptions into an HRESULT with error info.
template <class F> HRESULT GuardCall(F&& body);
HRESULT FailWithText(HRESULT hr, const char* utf8Text);
} // namespace detail

template <class F> HRESULT detail::GuardCall(F&& body) {
    try {
        return body();
    } catch (const ComError& e) {
        return FailWithText(e.Error(), e.Description().c_str());
    } catch (const std::exception& e) {
        return FailWithText(E_FAIL, e.what());
    } catch (...) {
        return FailWithText(E_UNEXPECTED, "Unknown exception occured");
    }
}

// `Self` (the derived class) provides `static std::span<const DispatchMember<Self>> Members()`.
// The first interface must be IDispatch or extend it.
template <class Self, class Interface, class... More>
class DispatchObject : public ComObject<Interface, More...> {
public:
    HRESULT GetIDsOfNames(std::u16string_view name, DISPID* id) override {
        if (!id) return E_POINTER;
        for (const auto& m : Self::Members())
            if (detail::NameEquals(m.name, name)) {
                *id = m.id;
                return S_OK;
            }
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, uint16_t flags, std::vector<Variant>& args,
                   Variant* result) override {
        return InvokeNamed(id, flags, args, {}, result);
    }
    HRESULT InvokeNamed(DISPID id, uint16_t flags, std::vector<Variant>& args,
                        const std::vector<std::u16string>& names, Variant* result) override {
        const DispatchMember<Self>* found = nullptr;
        for (const auto& m : Self::Members()) {
            if (m.id != id) continue;
            // A property get may be called as a method, as automation allows.
            uint16_t kinds = m.kinds & DISPATCH_PROPERTYGET ? m.kinds | DISPATCH_METHOD : m.kinds;
            if (kinds & flags) {
                found = &m;
                break;
            }
        }
        if (!found) return DISP_E_MEMBERNOTFOUND;
        std::vector<Variant> arranged;
        std::vector<size_t> positionOf;
        HRESULT hr = detail::ArrangeArguments(args, names, found->params, found->argCount,
                                              found->required, arranged, positionOf);
        if (Failed(hr)) return hr;
        ClearErrorInfo();
        Variant ignored;
        Variant& out = result ? *result : ignored;
        out = Variant();
        DispatchArgs wrapped(arranged);
        hr =
            detail::GuardCall([&] { return found->call(static_cast<Self&>(*this), wrapped, out); });
        // By-reference values go back to where the caller put them.
        for (size_t i = 0; i < args.size(); ++i)
            args[i] = std::move(arranged[positionOf[i]]);
        return hr;
    }
};

} // namespace corvane::com
