/*
 * Implements the click sink's dispatch side. The host looks up and invokes the one Click member,
 * and Click converts through a client cached per host kind. Connect must run before any event can
 * arrive, and Disconnect undoes it.
 */
#include "corvaneaddin/ButtonEventSink.h"

#include "outside/office/addins/AddinInterfaces.h"

namespace corvane::addin {

void* ButtonEventSink::FindInterface(const com::IID& iid) {
    // The event interface is a dispinterface: the sink's IDispatch answers for it.
    if (iid == office::kIidCommandBarButtonEvents) return static_cast<com::IDispatch*>(this);
    return ComObject::FindInterface(iid);
}

com::HRESULT ButtonEventSink::GetIDsOfNames(std::u16string_view name, com::DISPID* id) {
    if (!id) return com::E_POINTER;
    if (name == u"Click") {
        *id = office::kDispClick;
        return com::S_OK;
    }
    *id = com::DISPID_UNKNOWN;
    return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT ButtonEventSink::Invoke(com::DISPID id, uint16_t, std::vector<com::Variant>& args,
                                     com::Variant*) {
    if (id != office::kDispClick) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() != 2) return com::DISP_E_BADPARAMCOUNT;
    return Click();
}

// Finds the button's click connection point and advises this sink on it; the cookie kept in
// cookie_ is what Disconnect later hands to Unadvise.
bool ButtonEventSink::Connect(com::IDispatch* button) {
    auto container = com::QueryInterface<com::IConnectionPointContainer>(button);
    if (!container) return false;
    com::IConnectionPoint* point = nullptr;
    if (com::Failed(container->FindConnectionPoint(office::kIidCommandBarButtonEvents, &point)) ||
        !point)
        return false;
    // Adopt takes the reference FindConnectionPoint returned, so point_ alone releases it.
    point_ = com::ComPtr<com::IConnectionPoint>::Adopt(point);
    if (com::Failed(point_->Advise(static_cast<com::IDispatch*>(this), &cookie_))) {
        point_.reset();
        return false;
    }
    return true;
}

// A second call finds point_ empty and only clears the cookie.
void ButtonEventSink::Disconnect() {
    if (point_) point_->Unadvise(cookie_);
    point_.reset();
    cookie_ = 0;
}

com::HRESULT ButtonEventSink::Click() {
    const auto kind = HostKindOf(application_);
    if (!kind) return com::S_OK;
    // clients_ has one slot per HostKind value (0 to 2). The first click fills the slot and later
    // clicks reuse it, so all Word clicks share one converter.
    auto& client = clients_[static_cast<size_t>(*kind)];
    try {
        // Only allocation failure is caught; the click then does nothing and reports S_OK.
        if (!client) client = CreateConverterClient(*kind);
    } catch (const std::bad_alloc&) {
        return com::S_OK;
    }
    // Run type 1 with the integer 0 as path; an empty client answers E_FAIL, which goes back to
    // the host.
    return client->Convert(com::Variant(com::ComPtr<com::IDispatch>(application_)),
                           com::Variant(static_cast<int32_t>(*kind)), com::Variant(int32_t{1}),
                           com::Variant(int32_t{0}));
}

} // namespace corvane::addin
