#pragma once
// A small class for the tests: served in-process and by the test server, with a typed interface
// and its proxy.

#include "platform/com/Dispatch.h"
#include "platform/com/DispatchProxy.h"

#include <atomic>
#include <functional>
#include <span>

namespace corvane::com::test {

inline constexpr CLSID kTestClass = GuidOf("{6A0F3C5E-2B7D-4E91-8C4A-13D5F0B2A7E6}");
inline constexpr IID kTestAppId = GuidOf("{0D4C9B21-7E35-4A68-B1F0-5C2E8D93A4B7}");
// A class nobody serves, and one whose activation file starts a program that does not exist.
inline constexpr CLSID kUnservedClass = GuidOf("{F1E2D3C4-B5A6-4978-8695-A4B3C2D1E0F9}");
inline constexpr CLSID kBrokenClass = GuidOf("{2C3D4E5F-6071-4283-94A5-B6C7D8E9F0A1}");
inline constexpr IID kBrokenAppId = GuidOf("{3D4E5F60-7182-4394-A5B6-C7D8E9F0A1B2}");

class ITestObject : public IDispatch {
public:
    static constexpr IID kIid = GuidOf("{9B8A7C6D-5E4F-4031-A2B3-C4D5E6F70819}");
    using Base = IDispatch;
    virtual HRESULT Echo(const std::u16string& text, std::u16string* out) = 0;
    virtual HRESULT Add(int32_t a, int32_t b, int32_t* sum) = 0;
};

// An interface called late-bound only, served by its own class: queries for it on a remote
// object are answered by the forwarding proxy.
inline constexpr CLSID kMarkedClass = GuidOf("{4B5C6D7E-8F90-4A1B-8C2D-3E4F5A6B7C8D}");
class IMarked : public IDispatch {
public:
    static constexpr IID kIid = GuidOf("{5C6D7E8F-90A1-4B2C-9D3E-4F5A6B7C8D9E}");
    using Base = IDispatch;
};
CORVANE_COM_DISPATCH_INTERFACE(IMarked)

class MarkedObject : public DispatchObject<MarkedObject, IMarked> {
public:
    static std::span<const DispatchMember<MarkedObject>> Members();
};

// Not implemented by the test class: a query for it must fail.
class IOtherInterface : public IUnknown {
public:
    static constexpr IID kIid = GuidOf("{A1B2C3D4-E5F6-4708-9A1B-2C3D4E5F6071}");
    using Base = IUnknown;
};

enum TestMember : DISPID {
    kEcho = 1,
    kAdd,
    kFail,
    kSwap,
    kLiveObjects,
    kChild,
    kName,
    kProcessId,
    kEchoVariant,
    kThrowStd,
    kQuitServer,
    kOpen,
};

class TestObject : public DispatchObject<TestObject, ITestObject> {
public:
    TestObject() { ++live; }
    static std::span<const DispatchMember<TestObject>> Members();

    HRESULT Echo(const std::u16string& text, std::u16string* out) override;
    HRESULT Add(int32_t a, int32_t b, int32_t* sum) override;

    // Instances alive in this process.
    static std::atomic<int> live;
    // What QuitServer does: the test server ends its loop; elsewhere nothing.
    static std::function<void()> onQuit;

protected:
    ~TestObject() override { --live; }

private:
    std::u16string name_ = u"unnamed";
};

class TestObjectProxy : public DispatchProxy<ITestObject> {
public:
    using DispatchProxy::DispatchProxy;
    HRESULT Echo(const std::u16string& text, std::u16string* out) override {
        return CallFor(kEcho, {text}, out);
    }
    HRESULT Add(int32_t a, int32_t b, int32_t* sum) override { return CallFor(kAdd, {a, b}, sum); }
};

CORVANE_COM_PROXY(ITestObject, TestObjectProxy)

} // namespace corvane::com::test
