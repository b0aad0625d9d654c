#pragma once
// The COM add-ins of one application: found under the current user's add-in keys
// (Software\Microsoft\Office\<application>\Addins\<ProgID>, LoadBehavior 3 = load at start),
// created in-process by ProgID and connected in the host's order: OnConnection for each, then
// OnStartupComplete for each; at the end OnBeginShutdown for each, then OnDisconnection.
// The COMAddIns collection lists them; an add-in's COMAddIn object carries the "Object" the
// add-in chose to publish, through which scripts reach it.

#include "outside/office/addins/AddinInterfaces.h"
#include "platform/com/Dispatch.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::office {

// One add-in as the host sees it: its ProgID and registry texts, whether it is connected, the
// connection interface, and the object it published.
class COMAddInObject : public com::DispatchObject<COMAddInObject, com::IDispatch> {
public:
    static std::span<const com::DispatchMember<COMAddInObject>> Members();

    std::u16string progId;
    std::u16string description;
    com::CLSID clsid;
    bool connected = false;
    com::ComPtr<IDTExtensibility2> addIn;
    com::Variant object; // set by the add-in ("Object")
    std::string loadError; // why it could not be connected
};

class COMAddInsObject : public com::DispatchObject<COMAddInsObject, com::IDispatch> {
public:
    static std::span<const com::DispatchMember<COMAddInsObject>> Members();
    std::vector<com::ComPtr<COMAddInObject>> addIns;
};

class AddInSession {
public:
    // `application` is the registry name ("Word", "Excel", "PowerPoint").
    explicit AddInSession(std::u16string application);
    ~AddInSession();

    // Reads the add-in keys and connects every add-in with LoadBehavior 3 to `host` (the object
    // the add-ins get as Application). An add-in that cannot be created or connected is skipped
    // and its reason kept (COMAddInObject::loadError); the host starts anyway.
    void Start(com::IDispatch* host);
    // Disconnects the connected add-ins (once; also run by the destructor).
    void Shutdown();

    const com::ComPtr<COMAddInsObject>& Collection() const { return collection_; }

private:
    std::u16string application_;
    com::ComPtr<COMAddInsObject> collection_;
    bool started_ = false;
};

// The registry key under HKEY_CURRENT_USER holding `application`'s add-in keys.
std::string AddInsKey(std::u16string_view application);

} // namespace corvane::office
