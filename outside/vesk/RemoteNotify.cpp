/*
 * Notifies a registered class of a new job by creating a fresh object of it on every call and
 * calling its OnAddedJob by name with the job's identifier. Thrown errors become an HRESULT, with
 * their text set as the thread's error information.
 */
#include "outside/vesk/RemoteNotify.h"

#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"

#include <exception>

namespace corvane::vesk {

com::HRESULT RemoteVeskNotify::OnAddedJob(const std::u16string& id) {
    try {
        com::ComPtr<com::IDispatch> target;
        const com::HRESULT hr = com::CoCreateInstance(clsid_, com::CLSCTX_ALL, &target);
        if (com::Failed(hr)) return hr;
        // A creation that succeeds yet yields no object is reported as E_NOINTERFACE.
        if (!target) return com::E_NOINTERFACE;
        // The called method's own result is not inspected: any call that does not throw returns
        // S_OK.
        com::CallMethod(target.get(), u"OnAddedJob", {com::Variant(id)});
        return com::S_OK;
    } catch (const com::ComError& e) {
        com::SetErrorInfo({platform::toUtf16(e.Description()), {}});
        return e.Error();
    } catch (const std::exception& e) {
        com::SetErrorInfo({platform::toUtf16(e.what()), {}});
        return com::E_FAIL;
    }
}

} // namespace corvane::vesk
