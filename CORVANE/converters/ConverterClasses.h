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

inline constexpr com::IID kIidWordConverter = com::GuidOf("{656C4C17-B4E7-4B15-89A5-D3CB18DF249C}");
inline constexpr com::IID kIidExcelConverter = com::GuidOf("{40AB98C7-9A36-4B81-8475-DF7DD22DEF8E}");
inline constexpr com::IID kIidPowerPointConverter = com::GuidOf("{149C4A1C-F965-4971-B0D3-7954A4DE736A}");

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
