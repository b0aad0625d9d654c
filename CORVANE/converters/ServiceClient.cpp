/*
 * Connects to the conversion service's objects and calls their members late-bound by name through
 * IDispatch. Each connection creates a fresh object. SubmitMetaJob connects on every call, and a
 * ServicePreferences holds one object for its lifetime. VirtualPrinterName builds a temporary
 * ServicePreferences only while no name is cached. Connection failures arrive as
 * std::runtime_error with the COM error nested inside.
 */
#include "CORVANE/converters/ServiceClient.h"

#include "corvane-serv/ServedClasses.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchProxy.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"

#include <exception>
#include <mutex>
#include <stdexcept>

namespace corvane::converters {

namespace {

using serv::ICorvaneDocManager;
using serv::IPreferencesManager;
// The service's interfaces add nothing to IDispatch: their members are called by name.
CORVANE_COM_DISPATCH_INTERFACE(ICorvaneDocManager)
CORVANE_COM_DISPATCH_INTERFACE(IPreferencesManager)

// CoCreateInstance asking for IUnknown, OleRun, then the interface; a failure throws ComError
// with the HRESULT and the text COM left.
template <class Interface> com::ComPtr<com::IDispatch> CreateServiceObject(const com::CLSID& clsid) {
    com::ComPtr<com::IUnknown> unknown;
    // OleRun is tried only after a successful creation, so hr carries whichever step failed first.
    com::HRESULT hr = com::CoCreateInstance(clsid, com::CLSCTX_ALL, &unknown);
    if (com::Succeeded(hr)) hr = com::OleRun(unknown.get());
    com::RaiseWithErrorInfo(hr);
    // The interface is queried explicitly, so an object without it fails here rather than at its
    // first named call.
    auto typed = com::QueryInterface<Interface>(unknown);
    if (!typed) throw com::ComError(com::E_NOINTERFACE, "the service's object lacks the interface");
    // The typed pointer is kept only as IDispatch, the form every by-name call in this file uses.
    return com::ComPtr<com::IDispatch>(typed.get());
}

template <class Interface>
com::ComPtr<com::IDispatch> ConnectOrThrow(const com::CLSID& clsid, const char* failure) {
    try {
        return CreateServiceObject<Interface>(clsid);
    } catch (const std::exception&) {
        // Only std::exception is wrapped; any other exception passes through unchanged.
        // throw_with_nested always throws, so this path returns no value.
        std::throw_with_nested(std::runtime_error(failure));
    }
}

} // namespace

void SubmitMetaJob(const std::u16string& guid, const std::u16string& xml) {
    auto manager = ConnectOrThrow<serv::ICorvaneDocManager>(serv::kClsidCorvaneDocManager,
                                                            "Can't get ICorvaneDocManager interface");
    // The guid and the XML go as two string arguments in that order. A refusal surfaces as the
    // call's ComError.
    com::CallMethod(manager.get(), u"AddMetaJob", {com::Variant(guid), com::Variant(xml)});
}

ServicePreferences::ServicePreferences()
    : manager_(ConnectOrThrow<serv::IPreferencesManager>(serv::kClsidPreferencesManager,
                                                         "Can't get IPreferencesManager interface")) {}

std::u16string ServicePreferences::GetProfiles() {
    return com::CallMethod(manager_.get(), u"GetProfiles").ToString();
}

void ServicePreferences::ChangeProfiles(const std::u16string& profiles) {
    com::CallMethod(manager_.get(), u"ChangeProfiles", {com::Variant(profiles)});
}

void ServicePreferences::AddProfile(const std::u16string& profile) {
    com::CallMethod(manager_.get(), u"AddProfile", {com::Variant(profile)});
}

std::u16string ServicePreferences::GetFNSettings() {
    return com::CallMethod(manager_.get(), u"GetFNSettings").ToString();
}

void ServicePreferences::SetFNSettings(const std::u16string& settings) {
    com::CallMethod(manager_.get(), u"SetFNSettings", {com::Variant(settings)});
}

uint32_t ServicePreferences::Colour(std::u16string_view method) {
    // The member name comes from the caller and is passed through unchecked. The result is read as
    // an unsigned 32-bit value.
    return com::CallMethod(manager_.get(), method).ToUI4();
}

std::u16string ServicePreferences::GetDataPath() {
    return com::CallMethod(manager_.get(), u"GetDataPath").ToString();
}

std::u16string ServicePreferences::GetModulePath() {
    return com::CallMethod(manager_.get(), u"GetModulePath").ToString();
}

void ServicePreferences::SetPrinterDPI(uint32_t dpi) {
    com::CallMethod(manager_.get(), u"SetPrinterDPI", {com::Variant(dpi)});
}

std::u16string ServicePreferences::GetPrinterName() {
    return com::CallMethod(manager_.get(), u"GetPrinterName").ToString();
}

std::u16string VirtualPrinterName() {
    static std::mutex lock;
    static std::u16string name;
    std::lock_guard guard(lock);
    // An empty cached name counts as not yet asked, so the service is queried again. If
    // construction or the call throws, the guard unlocks and the name stays empty.
    if (name.empty()) name = ServicePreferences().GetPrinterName();
    // A copy is returned while the lock is still held.
    return name;
}

} // namespace corvane::converters
