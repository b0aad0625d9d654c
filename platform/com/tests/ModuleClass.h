#pragma once
// The class the test module (TestInprocModule.cpp) serves. The module shares no source with the
// test program: a program and a module it loads each define their own globals.

#include "platform/com/Interfaces.h"

namespace corvane::com::test {

inline constexpr CLSID kModuleClass = GuidOf("{7E8F9A0B-1C2D-4E3F-8A9B-0C1D2E3F4A5B}");

class IModuleObject : public IDispatch {
public:
    static constexpr IID kIid = GuidOf("{0B1C2D3E-4F50-4162-A3B4-C5D6E7F80912}");
    using Base = IDispatch;
    virtual HRESULT Echo(const std::u16string& text, std::u16string* out) = 0;
};

// Members, by DISPID: 1 Echo(text) -> text; 2 Fail(hresult, text) fails with them.

} // namespace corvane::com::test
