/*
 * Wraps an application's automation object so that the host answers two extra members, CommandBars
 * and COMAddIns. Every other name and DISPID goes to the inner object. RegisterApplicationClasses
 * registers a factory for each application that CreateApplication can build, under a plain ProgID
 * and four versioned ones.
 */
#include "outside/office/addins/HostedApplication.h"

#include "outside/office/OfficeHost.h"
#include "outside/office/addins/CommandBarObjects.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/text/Utf16.h"

namespace corvane::office {

namespace {

// The host's own members sit far above any DISPID the applications use.
constexpr com::DISPID kDispCommandBars = 0x7FFF0001;
constexpr com::DISPID kDispCOMAddIns = 0x7FFF0002;

// Fixed class identifiers for the applications served in-process.
constexpr com::CLSID kClsidWordApplication = com::GuidOf("{9B7DB3A2-5E0C-4C59-8E61-2A3F4D6B8C01}");
constexpr com::CLSID kClsidExcelApplication = com::GuidOf("{9B7DB3A2-5E0C-4C59-8E61-2A3F4D6B8C02}");
constexpr com::CLSID kClsidPowerPointApplication =
    com::GuidOf("{9B7DB3A2-5E0C-4C59-8E61-2A3F4D6B8C03}");

} // namespace

// A value outside the three cases falls back to "Word".
std::u16string RegistryNameOf(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Word: return u"Word";
    case DocumentKind::Excel: return u"Excel";
    case DocumentKind::PowerPoint: return u"PowerPoint";
    }
    return u"Word";
}

com::ComPtr<HostedApplication> HostedApplication::Create(DocumentKind kind,
                                                         std::filesystem::path customisationFile) {
    const std::u16string name = RegistryNameOf(kind);
    // Example: Word with no path gets Word.toolbars.xml in CommandBarStore::DefaultFolder.
    if (customisationFile.empty()) customisationFile = CommandBarStore::DefaultFile(name);
    return com::ComPtr<HostedApplication>(
        new HostedApplication(CreateApplication(kind), name, std::move(customisationFile)));
}

// store_ and addIns_ read registryName_, which works because it is declared before them and so is
// initialised first.
HostedApplication::HostedApplication(com::ComPtr<com::IDispatch> inner, std::u16string registryName,
                                     std::filesystem::path customisationFile)
    : inner_(std::move(inner)), registryName_(std::move(registryName)),
      store_(std::make_shared<CommandBarStore>(registryName_, std::move(customisationFile))),
      addIns_(registryName_) {}

HostedApplication::~HostedApplication() = default;

void HostedApplication::StartAddIns() {
    addIns_.Start(this);
}

void HostedApplication::ShutdownAddIns() {
    addIns_.Shutdown();
}

com::HRESULT HostedApplication::GetIDsOfNames(std::u16string_view name, com::DISPID* id) {
    // The two host names are checked before the inner object, so an inner member with either name
    // is hidden.
    if (!id) return com::E_POINTER;
    if (com::detail::NameEquals(name, u"CommandBars")) {
        *id = kDispCommandBars;
        return com::S_OK;
    }
    if (com::detail::NameEquals(name, u"COMAddIns")) {
        *id = kDispCOMAddIns;
        return com::S_OK;
    }
    return inner_->GetIDsOfNames(name, id);
}

com::HRESULT HostedApplication::Invoke(com::DISPID id, uint16_t flags, std::vector<com::Variant>& args,
                                       com::Variant* result) {
    return InvokeNamed(id, flags, args, {}, result);
}

com::HRESULT HostedApplication::InvokeNamed(com::DISPID id, uint16_t flags,
                                            std::vector<com::Variant>& args,
                                            const std::vector<std::u16string>& names,
                                            com::Variant* result) {
    if (id != kDispCommandBars && id != kDispCOMAddIns)
        return inner_->InvokeNamed(id, flags, args, names, result);
    // The host members behave as read-only properties: a put or any argument gives
    // DISP_E_MEMBERNOTFOUND. With no result pointer the call succeeds and builds nothing.
    if (!(flags & (com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD)) || !args.empty())
        return com::DISP_E_MEMBERNOTFOUND;
    if (!result) return com::S_OK;
    // Each read makes a new CommandBarsObject over the same store.
    if (id == kDispCommandBars)
        *result = com::Variant(com::ComPtr<com::IDispatch>(new CommandBarsObject(store_)));
    else
        *result = com::Variant(com::ComPtr<com::IDispatch>(addIns_.Collection().get()));
    return com::S_OK;
}

// The created object is discarded. Only ComError marks an application as not played; other
// exceptions reach the caller.
std::vector<DocumentKind> PlayedApplications() {
    std::vector<DocumentKind> played;
    for (DocumentKind kind : {DocumentKind::Word, DocumentKind::Excel, DocumentKind::PowerPoint}) {
        try {
            CreateApplication(kind);
            played.push_back(kind);
        } catch (const com::ComError&) {
        }
    }
    return played;
}

void RegisterApplicationClasses() {
    for (DocumentKind kind : PlayedApplications()) {
        const com::CLSID clsid = kind == DocumentKind::Word    ? kClsidWordApplication
                                 : kind == DocumentKind::Excel ? kClsidExcelApplication
                                                               : kClsidPowerPointApplication;
        const std::u16string progId = RegistryNameOf(kind) + u".Application";
        auto make = [kind] { return com::ComPtr<com::IUnknown>(HostedApplication::Create(kind).get()); };
        com::RegisterInprocClass(clsid, progId, make);
        // The versioned ProgIDs the add-ins look for name the same class.
        for (int version = 9; version <= 12; ++version) {
            // The versioned CLSID differs from the base only in byte data4[6], which holds the
            // version. Version 12, for example, is registered as "Word.Application.12".
            const com::CLSID versioned = [&] {
                com::CLSID c = clsid;
                c.data4[6] = static_cast<uint8_t>(version);
                return c;
            }();
            com::RegisterInprocClass(versioned, progId + u"." + platform::toUtf16(std::to_string(version)),
                                     make);
        }
    }
}

} // namespace corvane::office
