#pragma once
// The classes this process serves to others, as COM objects: the interfaces IVeskNotify,
// ICorvaneDocManager and IPreferencesManager with their DISPIDs (1, 2, ... in method order), and
// objects that pass each call on to VeskNotify, CorvaneDocManager and PreferencesManager. Out
// values come back as the call's result; a failure with a text reaches the caller as the HRESULT
// with that text as error information.

#include "corvane-serv/ServerRegistration.h"
#include "platform/com/Interfaces.h"

namespace corvane::com {
class LocalServer;
}

namespace corvane::serv {

class ServiceState;

class IVeskNotifyDispatch : public com::IDispatch {
public:
    static constexpr com::IID kIid = kServedClasses[0].iid;
    using Base = com::IDispatch;
};

class ICorvaneDocManager : public com::IDispatch {
public:
    static constexpr com::IID kIid = kServedClasses[1].iid;
    using Base = com::IDispatch;
};

class IPreferencesManager : public com::IDispatch {
public:
    static constexpr com::IID kIid = kServedClasses[2].iid;
    using Base = com::IDispatch;
};

// Registers the three classes with the server; each client's creation makes a new object acting
// on `service`, which must outlive the server.
void RegisterServedClasses(com::LocalServer& server, ServiceState& service);

} // namespace corvane::serv
