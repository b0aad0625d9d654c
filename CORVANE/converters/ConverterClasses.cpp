/*
 * Implements the three converter classes with one template, indexed into kConverterClasses so each
 * instance knows its CLSID and own application. The dispatch table exposes Convert alone as DISPID
 * 1, with four named arguments, and forwards it to RunConvert. ConvertUnattended installs
 * replacement dialogs and a replacement wizard for the length of the call, then runs RunConvert
 * with RunType 2 and the given path. MakeConverter picks the instantiation by CLSID.
 */
#include "CORVANE/converters/ConverterClasses.h"

#include "CORVANE/converters/Convert.h"
#include "CORVANE/converters/UnattendedRun.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"
#include "platform/text/Utf16.h"

namespace corvane::converters {

namespace {

template <class Interface, size_t Index>
class Converter : public com::DispatchObject<Converter<Interface, Index>, Interface, IUnattendedConverter>,
                  private com::ModuleObject {
public:
    // Index must be 0, 1 or 2 and match Interface; MakeConverter pairs them.
    static constexpr const ConverterClassInfo& kInfo = kConverterClasses[Index];

    static std::span<const com::DispatchMember<Converter>> Members() {
        static const com::DispatchMember<Converter> members[] = {
            {1, u"Convert", com::DISPATCH_METHOD, 4,
             [](Converter& self, com::DispatchArgs& a, com::Variant&) {
                 // Arguments are passed by position, a[0] to a[3], in the order of the names
                 // listed below.
                 return self.Convert(a[0], a[1], a[2], a[3]);
             },
             {u"Application", u"ApplType", u"RunType", u"Path"}},
        };
        return members;
    }

    com::HRESULT Convert(const com::Variant& application, const com::Variant& applType,
                         const com::Variant& runType, const com::Variant& path) override {
        return RunConvert(kInfo.ownKind, kInfo.clsid, application, applType, runType, path);
    }

    com::HRESULT ConvertUnattended(com::IDispatch* application, int applType,
                                   const std::u16string& path, const UnattendedOptions& options,
                                   UnattendedReport& report) override {
        // The report is reset first, so nothing from an earlier run remains in it.
        report = {};
        // The dialogs object is shared so that ScopedUserDialogs and the wizard factory's closure
        // use the same instance for the whole call.
        auto dialogs = std::make_shared<UnattendedDialogs>(options, report);
        ScopedUserDialogs scopedDialogs(dialogs);
        // The lambda captures options, report and dialogs by reference. This holds because
        // scopedWizard is declared last and so is destroyed first, before those objects when the
        // function returns.
        ScopedWizardFactory scopedWizard([&](int16_t) {
            return std::make_unique<UnattendedWizard>(options, report, *dialogs);
        });
        const com::Variant app =
            application ? com::Variant(com::ComPtr<com::IDispatch>(application)) : com::Variant();
        const com::HRESULT hr = RunConvert(kInfo.ownKind, kInfo.clsid, app, com::Variant(applType),
                                           com::Variant::I2(kRunSourceFile), com::Variant(path));
        if (com::Failed(hr)) {
            // The report carries the text; the error info stays for the caller too.
            if (auto info = com::GetErrorInfo()) {
                report.error = platform::toUtf8(info->description);
                com::SetErrorInfo(*info);
            }
        }
        return hr;
    }
};

} // namespace

com::ComPtr<com::IUnknown> MakeConverter(const com::CLSID& clsid) {
    if (clsid == kClsidWordConverter)
        return com::ComPtr<com::IUnknown>(static_cast<IWordConverter*>(new Converter<IWordConverter, 0>));
    if (clsid == kClsidExcelConverter)
        return com::ComPtr<com::IUnknown>(
            static_cast<IExcelConverter*>(new Converter<IExcelConverter, 1>));
    if (clsid == kClsidPowerPointConverter)
        return com::ComPtr<com::IUnknown>(
            static_cast<IPowerPointConverter*>(new Converter<IPowerPointConverter, 2>));
    return {};
}

} // namespace corvane::converters
