/*
 * Implements the add-in object the host drives through IDTExtensibility2. Members maps each
 * event's DISPID to a handler that unpacks the dispatch arguments, and StartWizard is answered by
 * name beside them. OnConnection keeps the Application and hands the object to the host's add-in
 * entry. OnStartupComplete finds or builds the toolbar and connects a ButtonEventSink that borrows
 * the Application. OnBeginShutdown releases the sink before OnDisconnection drops the Application.
 */
#include "corvaneaddin/Connect.h"

#include "corvaneaddin/CommandBarSetup.h"
#include "corvaneaddin/LateBound.h"
#include "platform/com/Automation.h"
#include "platform/com/ClassFactory.h"

namespace corvane::addin {

using com::Variant;

// Each live Connect adds to the module's usage count, and the destructor takes it back.
Connect::Connect() {
    ++com::ModuleUsage();
}

Connect::~Connect() {
    --com::ModuleUsage();
}

// Each row gives DISPID, name, call kind, argument count and handler. Each handler copies its
// custom argument into a one-element vector for the typed method.
std::span<const com::DispatchMember<Connect>> Connect::Members() {
    static const com::DispatchMember<Connect> members[] = {
        {office::kDispOnConnection, u"OnConnection", com::DISPATCH_METHOD, 4,
         [](Connect& self, com::DispatchArgs& a, Variant&) {
             std::vector<Variant> custom{a[3]};
             // Arguments that are not objects become null, which HostKindOf later turns into no
             // host kind.
             return self.OnConnection(a[0].vt() == com::VT_DISPATCH ? a[0].dispatch() : nullptr,
                                      a.I4(1),
                                      a[2].vt() == com::VT_DISPATCH ? a[2].dispatch() : nullptr,
                                      custom);
         }},
        {office::kDispOnDisconnection, u"OnDisconnection", com::DISPATCH_METHOD, 2,
         [](Connect& self, com::DispatchArgs& a, Variant&) {
             std::vector<Variant> custom{a[1]};
             return self.OnDisconnection(a.I4(0), custom);
         }},
        {office::kDispOnAddInsUpdate, u"OnAddInsUpdate", com::DISPATCH_METHOD, 1,
         [](Connect& self, com::DispatchArgs& a, Variant&) {
             std::vector<Variant> custom{a[0]};
             return self.OnAddInsUpdate(custom);
         }},
        {office::kDispOnStartupComplete, u"OnStartupComplete", com::DISPATCH_METHOD, 1,
         [](Connect& self, com::DispatchArgs& a, Variant&) {
             std::vector<Variant> custom{a[0]};
             return self.OnStartupComplete(custom);
         }},
        {office::kDispOnBeginShutdown, u"OnBeginShutdown", com::DISPATCH_METHOD, 1,
         [](Connect& self, com::DispatchArgs& a, Variant&) {
             std::vector<Variant> custom{a[0]};
             return self.OnBeginShutdown(custom);
         }},
    };
    return members;
}

com::HRESULT Connect::GetIDsOfNames(std::u16string_view name, com::DISPID* id) {
    if (id && name == u"StartWizard") {
        *id = kDispStartWizard;
        return com::S_OK;
    }
    return DispatchObject::GetIDsOfNames(name, id);
}

com::HRESULT Connect::InvokeNamed(com::DISPID id, uint16_t flags, std::vector<Variant>& args,
                                  const std::vector<std::u16string>& names, Variant* result) {
    if (id != kDispStartWizard) return DispatchObject::InvokeNamed(id, flags, args, names, result);
    // A string argument is the path; no argument or any other type gives none.
    std::u16string path;
    if (!args.empty() && args[0].vt() == com::VT_BSTR) path = args[0].bstr();
    // The converter's result is not passed back, so a script always gets S_OK.
    StartWizard(path);
    return com::S_OK;
}

com::HRESULT Connect::OnConnection(com::IDispatch* application, int32_t, com::IDispatch* addInInst,
                                   std::vector<Variant>&) {
    // QueryInterface gives references of this object's own, so both stay usable after the host's
    // call returns.
    application_ = com::QueryInterface<com::IDispatch>(application);
    addInInst_ = com::QueryInterface<com::IDispatch>(addInInst);
    // The host's COM add-in collection hands out this object, so scripts reach StartWizard.
    if (addInInst_)
        Try([&] {
            com::PutProperty(addInInst_.get(), u"Object",
                             Variant(com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(this))));
            return Variant();
        });
    return com::S_OK;
}

com::HRESULT Connect::OnDisconnection(int32_t, std::vector<Variant>&) {
    application_.reset();
    return com::S_OK;
}

com::HRESULT Connect::OnAddInsUpdate(std::vector<Variant>&) {
    return com::S_OK;
}

com::HRESULT Connect::OnStartupComplete(std::vector<Variant>&) {
    // Without a stored Application, or for a host whose Name is none of the three, nothing is
    // built.
    com::IDispatch* app = application_.get();
    auto bars = Try([&] { return com::GetProperty(app, u"CommandBars"); });
    com::IDispatch* commandBars = AsObject(bars);
    const auto kind = HostKindOf(app);
    if (!commandBars || !kind) return com::S_OK;
    const HostRow& row = RowOf(*kind);

    auto toolbar = Try([&] { return com::CallMethod(commandBars, u"Item", {Variant(row.toolbarName)}); });
    // The second lookup picks up the toolbar just installed; if it is still missing, no sink is
    // connected.
    if (!AsObject(toolbar)) {
        // Built only when missing: the host keeps the command bars from one start to the next.
        InstallCommandBars(app, *kind, row.bitmapId, row.toolbarName, row.caption, row.menuBar);
        toolbar = Try([&] { return com::CallMethod(commandBars, u"Item", {Variant(row.toolbarName)}); });
    }
    com::IDispatch* bar = AsObject(toolbar);
    if (!bar) return com::S_OK;
    toolbar_ = com::ComPtr<com::IDispatch>(bar);
    auto controls = Try([&] { return com::GetProperty(bar, u"Controls"); });
    com::IDispatch* list = AsObject(controls);
    if (!list) return com::S_OK;
    // Only the toolbar button is found and connected; the menu item's clicks arrive through the
    // shared Tag.
    auto button = Try([&] { return com::CallMethod(list, u"Item", {Variant(row.caption)}); });
    com::IDispatch* b = AsObject(button);
    if (!b) return com::S_OK;
    sink_ = com::ComPtr<ButtonEventSink>(new ButtonEventSink);
    // The sink holds the Application without a reference, so it must be gone before
    // OnDisconnection resets application_; OnBeginShutdown, called first, releases it.
    sink_->SetApplication(app);
    // A failed connection is ignored: the toolbar stays, but its clicks reach no sink.
    sink_->Connect(b);
    return com::S_OK;
}

com::HRESULT Connect::OnBeginShutdown(std::vector<Variant>&) {
    if (sink_) sink_->Disconnect();
    sink_.reset();
    toolbar_.reset();
    return com::S_OK;
}

com::HRESULT Connect::StartWizard(const std::u16string& path) {
    const auto kind = HostKindOf(application_.get());
    if (!kind) return com::S_OK;
    // A new client is made on each call and destroyed on return, unlike the click path's cache.
    // Run type 2 and the path, empty when none was given, go to the converter.
    auto client = CreateConverterClient(*kind);
    client->Convert(Variant(application_), Variant(static_cast<int32_t>(*kind)), Variant(int32_t{2}),
                    Variant(path));
    return com::S_OK;
}

} // namespace corvane::addin
