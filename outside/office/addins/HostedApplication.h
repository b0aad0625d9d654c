#pragma once
// An Office application as its add-ins and users meet it: the host's Application object with
// the command bars (kept in the application's customisation file) and the COM add-ins added.
// Every other member is the application's own, passed through by name.
//
//     auto app = HostedApplication::Create(DocumentKind::Word);
//     app->StartAddIns();          // the add-ins registered with LoadBehavior 3 connect
//     ...                          // CommandBars, COMAddIns, Documents, ActiveDocument ...
//     app->ShutdownAddIns();       // OnBeginShutdown, OnDisconnection

#include "outside/office/addins/ComAddIns.h"
#include "outside/office/addins/CommandBarStore.h"
#include "outside/office/package/DocumentKind.h"

#include <filesystem>

namespace corvane::office {

class HostedApplication : public com::ComObject<com::IDispatch> {
public:
    // The application for `kind` (office::CreateApplication) with the command bars of
    // `customisationFile` (empty: CommandBarStore::DefaultFile of the application).
    static com::ComPtr<HostedApplication> Create(DocumentKind kind,
                                                 std::filesystem::path customisationFile = {});

    HostedApplication(com::ComPtr<com::IDispatch> inner, std::u16string registryName,
                      std::filesystem::path customisationFile);
    ~HostedApplication() override;

    com::HRESULT GetIDsOfNames(std::u16string_view name, com::DISPID* id) override;
    com::HRESULT Invoke(com::DISPID id, uint16_t flags, std::vector<com::Variant>& args,
                        com::Variant* result) override;
    com::HRESULT InvokeNamed(com::DISPID id, uint16_t flags, std::vector<com::Variant>& args,
                             const std::vector<std::u16string>& names, com::Variant* result) override;

    void StartAddIns();
    void ShutdownAddIns();

    const std::shared_ptr<CommandBarStore>& Store() const { return store_; }
    AddInSession& AddIns() { return addIns_; }
    com::IDispatch* Inner() const { return inner_.get(); }
    // "Word", "Excel", "PowerPoint": the name under the Office registry keys.
    const std::u16string& RegistryName() const { return registryName_; }

private:
    com::ComPtr<com::IDispatch> inner_;
    std::u16string registryName_;
    std::shared_ptr<CommandBarStore> store_;
    AddInSession addIns_;
};

// The registry name of an application kind ("Word", "Excel", "PowerPoint").
std::u16string RegistryNameOf(DocumentKind kind);

// Serves the applications this host plays to automation clients of this process under their
// ProgIDs ("Word.Application" and "Word.Application.12", ...), as an installed Office would:
// clients that create them get a HostedApplication without add-ins started.
void RegisterApplicationClasses();

// Which applications the host plays (Word now; the others when their hosts are built in).
std::vector<DocumentKind> PlayedApplications();

} // namespace corvane::office
