#pragma once
// Typed interfaces over late-bound calls. An object of another process is reached as an
// IDispatch proxy; a typed interface (ICorvaneDocManager, say) reaches it through a small proxy
// class whose methods call Invoke by DISPID. Declaring such a proxy once makes QueryInterface on
// the remote object hand it out:
//
//   class DocManagerProxy : public DispatchProxy<ICorvaneDocManager> {
//   public:
//       using DispatchProxy::DispatchProxy;
//       HRESULT AddMetaJob(const std::u16string& guid, const std::u16string& xml) override {
//           return Call(1, {guid, xml});
//       }
//   };
//   CORVANE_COM_PROXY(ICorvaneDocManager, DocManagerProxy)
//
// An interface that adds nothing to IDispatch needs no class: CORVANE_COM_DISPATCH_INTERFACE(I).

#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"

#include <functional>
#include <optional>

namespace corvane::com {

template <class Interface> class DispatchProxy : public ComObject<Interface> {
public:
    explicit DispatchProxy(ComPtr<IDispatch> inner) : inner_(std::move(inner)) {}

    HRESULT GetIDsOfNames(std::u16string_view name, DISPID* id) override {
        return inner_->GetIDsOfNames(name, id);
    }
    HRESULT Invoke(DISPID id, uint16_t flags, std::vector<Variant>& args,
                   Variant* result) override {
        return inner_->Invoke(id, flags, args, result);
    }
    HRESULT InvokeNamed(DISPID id, uint16_t flags, std::vector<Variant>& args,
                        const std::vector<std::u16string>& names, Variant* result) override {
        return inner_->InvokeNamed(id, flags, args, names, result);
    }

protected:
    // A method call by DISPID; the error text of a failure stays in the thread's error info.
    HRESULT Call(DISPID id, std::vector<Variant> args, Variant* result = nullptr) {
        return inner_->Invoke(id, DISPATCH_METHOD, args, result);
    }
    // A call whose result is the method's out value: converted to T (std::u16string, int32_t,
    // uint32_t, double, bool). A failed conversion gives DISP_E_TYPEMISMATCH.
    template <class T> HRESULT CallFor(DISPID id, std::vector<Variant> args, T* out) {
        if (!out) return E_POINTER;
        Variant result;
        HRESULT hr = Call(id, std::move(args), &result);
        if (Failed(hr)) return hr;
        try {
            if constexpr (std::is_same_v<T, std::u16string>)
                *out = result.ToString();
            else if constexpr (std::is_same_v<T, int32_t>)
                *out = result.ToI4();
            else if constexpr (std::is_same_v<T, uint32_t>)
                *out = result.ToUI4();
            else if constexpr (std::is_same_v<T, double>)
                *out = result.ToR8();
            else if constexpr (std::is_same_v<T, bool>)
                *out = result.ToBool();
            else
                *out = std::move(result);
        } catch (const std::exception&) {
            return DISP_E_TYPEMISMATCH;
        }
        return hr;
    }

    // Identity and every other interface are the remote object's.
    void* FindInterface(const IID& iid) override {
        if (iid == IUnknown::kIid || iid == IDispatch::kIid) return nullptr;
        return ComObject<Interface>::FindInterface(iid);
    }
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (void* own = FindInterface(iid)) {
            this->AddRef();
            *out = own;
            return S_OK;
        }
        return inner_->QueryInterface(iid, out);
    }

private:
    ComPtr<IDispatch> inner_;
};

// Makes the typed proxy of one interface around a remote object's IDispatch.
using ProxyFactory = std::function<ComPtr<IUnknown>(ComPtr<IDispatch>)>;
void RegisterInterfaceProxy(const IID& iid, ProxyFactory factory);
// The typed proxy for `iid`, or nothing when none is registered.
std::optional<ComPtr<IUnknown>> MakeInterfaceProxy(const IID& iid, ComPtr<IDispatch> remote);

template <class Interface, class Proxy> bool RegisterProxyClass() {
    RegisterInterfaceProxy(Interface::kIid, [](ComPtr<IDispatch> remote) {
        return ComPtr<IUnknown>(static_cast<Interface*>(new Proxy(std::move(remote))));
    });
    return true;
}

// For an interface that adds no methods to IDispatch (its members are called late-bound by
// DISPID): the plain forwarding proxy serves it. An interface with methods of its own does not
// compile here and needs a proxy class of its own.
template <class Interface> bool RegisterDispatchInterface() {
    return RegisterProxyClass<Interface, DispatchProxy<Interface>>();
}

} // namespace corvane::com

// Registers Proxy for Interface when the program starts (in every program that includes this).
#define CORVANE_COM_PROXY(Interface, Proxy)                                                        \
    inline const bool corvaneComProxy_##Proxy =                                                    \
        ::corvane::com::RegisterProxyClass<Interface, Proxy>();

// Registers the forwarding proxy for an interface without methods of its own.
#define CORVANE_COM_DISPATCH_INTERFACE(Interface)                                                  \
    inline const bool corvaneComDispatch_##Interface =                                             \
        ::corvane::com::RegisterDispatchInterface<Interface>();
