#pragma once
// The reference count and QueryInterface every COM class needs: derive from
// ComObject<IFirst, ISecond...> and implement the interfaces' own methods. QueryInterface answers
// for each listed interface and for the interfaces it extends (its `Base` chain down to IUnknown).

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

#include <atomic>
#include <type_traits>

namespace corvane::com {

namespace detail {
template <class I> constexpr bool ExtendsOrIs(const IID& iid) {
    if (iid == I::kIid) return true;
    if constexpr (requires { typename I::Base; })
        return ExtendsOrIs<typename I::Base>(iid);
    else
        return false;
}
} // namespace detail

template <class First, class... Rest> class ComObject : public First, public Rest... {
public:
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = FindInterface(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // The object's identity: the IUnknown of its first interface.
    IUnknown* Identity() { return static_cast<First*>(this); }

protected:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // Classes that answer for more interfaces than those listed override this, falling back on it.
    virtual void* FindInterface(const IID& iid) {
        void* found = nullptr;
        // The first listed interface that extends `iid` answers; IUnknown goes to the first.
        ((found = found ? found : Cast<First>(iid)), ...,
         (found = found ? found : Cast<Rest>(iid)));
        return found;
    }

private:
    template <class I> void* Cast(const IID& iid) {
        if (!detail::ExtendsOrIs<I>(iid)) return nullptr;
        return CastTo<I>(iid, static_cast<I*>(this));
    }
    // Walks down the Base chain so the returned pointer is of the interface `iid` names.
    template <class I> static void* CastTo(const IID& iid, I* p) {
        if (iid == I::kIid) return p;
        if constexpr (requires { typename I::Base; })
            return CastTo<typename I::Base>(iid, static_cast<typename I::Base*>(p));
        else
            return nullptr;
    }

    std::atomic<uint32_t> refs_{0};
};

// QueryInterface through the smart pointer: `I` names an interface class with `kIid`.
// Empty when the object does not have that interface (or `from` is empty).
template <class I, class From> ComPtr<I> QueryInterface(From* from) {
    void* out = nullptr;
    if (!from || Failed(from->QueryInterface(I::kIid, &out))) return {};
    return ComPtr<I>::Adopt(static_cast<I*>(out));
}
template <class I, class From> ComPtr<I> QueryInterface(const ComPtr<From>& from) {
    return QueryInterface<I>(from.get());
}

} // namespace corvane::com
