#pragma once
// The module's three creatable classes, one per Office application, and their dual interfaces:
// one method after IDispatch, Convert(Application, ApplType, RunType, Path) with four VARIANTs
// (DISPID 1). Each class also answers IUnattendedConverter (UnattendedConversion.h), the
// launcher's entry for a conversion without dialogs.

#include "CORVANE/converters/ConversionContext.h"
#include "platform/com/Variant.h"

#include <array>

namespace corvane::converters {

inline constexpr com::CLSID kClsidWordConverter = com::GuidOf("{E520EE65-1771-4D17-BD2C-6E2F047F5B8A}");
inline constexpr com::CLSID kClsidExcelConverter = com::GuidOf("{90E717E5-F65E-4650-A264-4DFB86B776D8}");
inline constexpr com::CLSID kClsidPowerPointConverter =
    com::GuidOf("{C0529509-1712-4026-A72F-05C0D8BA8898}");

inline constexpr com::IID kIidWordConverter = com::GuidOf("{239DD621-FCB5-495F-8747-EC74F6BBE7DC}");
inline constexpr com::IID kIidExcelConverter = com::GuidOf("{CF16FD26-1D84-49D1-B1A9-62F0E6FF8B2C}");
inline constexpr com::IID kIidPowerPointConverter = com::GuidOf("{F56E1155-3FBD-400D-B4C6-FF3670965AA3}");

// The three interfaces differ only in their IIDs.
template <const com::IID& Iid> class ConverterInterface : public com::IDispatch {
public:
    static constexpr com::IID kIid = Iid;
    using Base = com::IDispatch;
    virtual com::HRESULT Convert(const com::Variant& application, const com::Variant& applType,
                                 const com::Variant& runType, const com::Variant& path) = 0;
};

using IWordConverter = ConverterInterface<kIidWordConverter>;             // "Converts WordDocument"
using IExcelConverter = ConverterInterface<kIidExcelConverter>;           // "Converts ExcelDocument"
using IPowerPointConverter = ConverterInterface<kIidPowerPointConverter>; // "Converts PowerPointDocument"

// What the module registers for each class.
struct ConverterClassInfo {
    com::CLSID clsid;
    com::IID iid;
    HostKind ownKind; // the class's own application (Convert's RunType 1 check)
    const char* name; // "WordConverter"
    const char* interfaceName;
};

inline constexpr std::array<ConverterClassInfo, 3> kConverterClasses = {{
    {kClsidWordConverter, IWordConverter::kIid, HostKind::Word, "WordConverter", "IWordConverter"},
    {kClsidExcelConverter, IExcelConverter::kIid, HostKind::Excel, "ExcelConverter",
     "IExcelConverter"},
    {kClsidPowerPointConverter, IPowerPointConverter::kIid, HostKind::PowerPoint,
     "PowerPointConverter", "IPowerPointConverter"},
}};

// A new object of the converter class `clsid`; empty for another CLSID.
com::ComPtr<com::IUnknown> MakeConverter(const com::CLSID& clsid);

} // namespace corvane::converters
