/*
 * Exposes three served classes over the dispatch layer. Each wrapper object owns one
 * implementation bound to the ServiceState and publishes a static table. The table maps dispatch
 * ids and names to lambdas that unpack the arguments and call the implementation.
 * RegisterServedClasses gives the local server one factory per class id, which makes a new wrapper
 * each time it is called. Preferences calls pass through withText, which turns a failed HRESULT
 * with a text into a thrown ComError carrying that text.
 */
#include "corvane-serv/ServedClasses.h"

#include "corvane-serv/CorvaneDocManager.h"
#include "corvane-serv/PreferencesManager.h"
#include "corvane-serv/VeskNotify.h"
#include "platform/com/Dispatch.h"
#include "platform/com/LocalServer.h"

#include <span>

namespace corvane::serv {
namespace {

using com::DISPATCH_METHOD;
using com::DispatchArgs;
using com::HRESULT;
using com::Variant;

// A failed preferences-manager call with its text, for the caller's error information.
HRESULT withText(HRESULT hr) {
    // ErrorText is thread-local, so this must run on the calling thread straight after the call; a
    // failure without a text is returned unchanged.
    if (com::Failed(hr) && !PreferencesManager::ErrorText().empty())
        throw com::ComError(hr, PreferencesManager::ErrorText());
    return hr;
}

class VeskNotifyObject : public com::DispatchObject<VeskNotifyObject, IVeskNotifyDispatch> {
public:
    explicit VeskNotifyObject(ServiceState& service) : impl_(service) {}
    // Built once as a function-local static; each entry gives the dispatch id, name, kind, the
    // number of arguments the handler reads, and the handler.
    static std::span<const com::DispatchMember<VeskNotifyObject>> Members() {
        static const com::DispatchMember<VeskNotifyObject> members[] = {
            {1, u"OnAddedJob", DISPATCH_METHOD, 1,
             [](VeskNotifyObject& self, DispatchArgs& a, Variant&) {
                 // This result is returned as it is, without withText.
                 return self.impl_.OnAddedJob(a.Str(0));
             }},
        };
        return members;
    }

private:
    VeskNotify impl_;
};

class DocManagerObject : public com::DispatchObject<DocManagerObject, ICorvaneDocManager> {
public:
    explicit DocManagerObject(ServiceState& service) : impl_(service) {}
    static std::span<const com::DispatchMember<DocManagerObject>> Members() {
        static const com::DispatchMember<DocManagerObject> members[] = {
            {1, u"AddMetaJob", DISPATCH_METHOD, 2,
             [](DocManagerObject& self, DispatchArgs& a, Variant&) {
                 // Both arguments are read as strings, in the order meta-job GUID then meta-job
                 // text expected by AddMetaJob.
                 return self.impl_.AddMetaJob(a.Str(0), a.Str(1));
             }},
        };
        return members;
    }

private:
    CorvaneDocManager impl_;
};

class PreferencesObject : public com::DispatchObject<PreferencesObject, IPreferencesManager> {
public:
    using Self = PreferencesObject;
    using Member = com::DispatchMember<Self>;
    explicit PreferencesObject(ServiceState& service) : impl_(service) {}

    // Calls a method without input whose out value becomes the result.
    template <class T>
    static HRESULT Out(Variant& result, HRESULT (PreferencesManager::*method)(T*),
                       PreferencesManager& impl) {
        // Value-initialized, and the result is only set when the call succeeds, so a failed call
        // leaves the result untouched.
        T value{};
        // T is deduced from the method: std::u16string for texts, uint32_t for colours, int32_t
        // for GetInteractiveUser, and Variant is built from that type.
        const HRESULT hr = withText((impl.*method)(&value));
        if (com::Succeeded(hr)) result = Variant(value);
        return hr;
    }

    static std::span<const Member> Members() {
        using PM = PreferencesManager;
        static const Member members[] = {
            {1, u"AddBSTRAttribute", DISPATCH_METHOD, 2,
             [](Self& s, DispatchArgs& a, Variant&) {
                 return withText(s.impl_.AddBSTRAttribute(a.Str(0), a.Str(1)));
             }},
            {2, u"GetBSTRAttribute", DISPATCH_METHOD, 1,
             [](Self& s, DispatchArgs& a, Variant& r) {
                 std::u16string value;
                 const HRESULT hr = withText(s.impl_.GetBSTRAttribute(a.Str(0), &value));
                 // GetBSTRAttribute takes an input argument as well as its out value, so it cannot
                 // go through Out.
                 if (com::Succeeded(hr)) r = Variant(std::move(value));
                 return hr;
             }},
            {3, u"GetInterfaceDir", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetInterfaceDir, s.impl_);
             }},
            {4, u"GetInterfaceFile", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetInterfaceFile, s.impl_);
             }},
            {5, u"GetHelpPath", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) { return Out(r, &PM::GetHelpPath, s.impl_); }},
            {6, u"GetProfiles", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) { return Out(r, &PM::GetProfiles, s.impl_); }},
            {7, u"AddProfile", DISPATCH_METHOD, 1,
             [](Self& s, DispatchArgs& a, Variant&) {
                 return withText(s.impl_.AddProfile(a.Str(0)));
             }},
            {8, u"ChangeProfiles", DISPATCH_METHOD, 1,
             [](Self& s, DispatchArgs& a, Variant&) {
                 return withText(s.impl_.ChangeProfiles(a.Str(0)));
             }},
            {9, u"SetFNSettings", DISPATCH_METHOD, 1,
             [](Self& s, DispatchArgs& a, Variant&) {
                 return withText(s.impl_.SetFNSettings(a.Str(0)));
             }},
            {10, u"GetFNSettings", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetFNSettings, s.impl_);
             }},
            {11, u"GetDefColor", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) { return Out(r, &PM::GetDefColor, s.impl_); }},
            {12, u"GetRevInsertColor", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetRevInsertColor, s.impl_);
             }},
            {13, u"GetRevDeleteColor", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetRevDeleteColor, s.impl_);
             }},
            {14, u"GetRevReplaceColor", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetRevReplaceColor, s.impl_);
             }},
            {15, u"GetRevFormatColor", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetRevFormatColor, s.impl_);
             }},
            {16, u"GetFootnotesColor", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetFootnotesColor, s.impl_);
             }},
            {17, u"GetDataPath", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) { return Out(r, &PM::GetDataPath, s.impl_); }},
            {18, u"GetModulePath", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetModulePath, s.impl_);
             }},
            {19, u"SetPrinterDPI", DISPATCH_METHOD, 1,
             [](Self& s, DispatchArgs& a, Variant&) {
                 // The argument is read as an unsigned 32-bit value, the dpi type SetPrinterDPI
                 // takes.
                 return withText(s.impl_.SetPrinterDPI(a.UI4(0)));
             }},
            {20, u"GetPrinterName", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetPrinterName, s.impl_);
             }},
            {21, u"GetInteractiveUser", DISPATCH_METHOD, 0,
             [](Self& s, DispatchArgs&, Variant& r) {
                 return Out(r, &PM::GetInteractiveUser, s.impl_);
             }},
        };
        return members;
    }

private:
    PreferencesManager impl_;
};

} // namespace

void RegisterServedClasses(com::LocalServer& server, ServiceState& service) {
    // The factories capture service by reference, so it has to outlive every object the server
    // creates through them.
    server.RegisterClassObject(kClsidVeskNotify, [&service] {
        return com::ComPtr<com::IUnknown>(new VeskNotifyObject(service));
    });
    server.RegisterClassObject(kClsidCorvaneDocManager, [&service] {
        return com::ComPtr<com::IUnknown>(new DocManagerObject(service));
    });
    server.RegisterClassObject(kClsidPreferencesManager, [&service] {
        return com::ComPtr<com::IUnknown>(new PreferencesObject(service));
    });
}

} // namespace corvane::serv
