/*
 * Implements the test classes' late-bound members as static tables, one entry per DISPID, name and
 * call kind, each holding a lambda that reads arguments from DispatchArgs and stores the result in
 * a Variant. TestObject's table serves the same members in-process and in the test server, and its
 * Echo and Add also back the typed interface. The process-wide live counter and onQuit hook are
 * shared by all instances: LiveObjects reads the one and QuitServer calls the other. Failures
 * leave a member as thrown exceptions, which callers get back as ComError.
 */
#include "TestClass.h"

#include "platform/text/Utf16.h"

#include <stdexcept>
#include <unistd.h>

namespace corvane::com::test {

// Raised by the constructor and lowered by the destructor; LiveObjects reports it.
std::atomic<int> TestObject::live{0};
std::function<void()> TestObject::onQuit;

std::span<const DispatchMember<TestObject>> TestObject::Members() {
    using A = DispatchArgs;
    // A function-local static, built once on first use, so the returned span stays valid.
    static const DispatchMember<TestObject> members[] = {
        {kEcho, u"Echo", DISPATCH_METHOD, 1,
         [](TestObject& self, A& a, Variant& r) {
             std::u16string out;
             HRESULT hr = self.Echo(a.Str(0), &out);
             r = out;
             return hr;
         }},
        {kAdd, u"Add", DISPATCH_METHOD, 2,
         [](TestObject& self, A& a, Variant& r) {
             int32_t sum = 0;
             HRESULT hr = self.Add(a.I4(0), a.I4(1), &sum);
             r = sum;
             return hr;
         }},
        {kFail, u"Fail", DISPATCH_METHOD, 2,
         [](TestObject&, A& a, Variant&) -> HRESULT {
             // Throws with the caller's HRESULT and its text converted to UTF-8; callers receive a
             // ComError with both.
             throw ComError(a.I4(0), platform::toUtf8(a.Str(1)));
         }},
        {kSwap,
         u"Swap",
         DISPATCH_METHOD,
         2,
         [](TestObject&, A& a, Variant&) {
             // Copied first, because after SetOut(0, ...) slot 0 would hold the second value and
             // the swap would duplicate it.
             Variant first = a[0];
             a.SetOut(0, a[1]);
             a.SetOut(1, first);
             return S_OK;
         },
         {u"First", u"Second"}},
        // Open(FileName, [ReadOnly], [Format]): says what it was given, "-" for left out.
        {kOpen,
         u"Open",
         DISPATCH_METHOD,
         3,
         [](TestObject&, A& a, Variant& r) {
             std::u16string said = a.Str(0);
             // For example ("a.doc", true, 3) gives "a.doc|ro|3", and "a.doc" alone gives
             // "a.doc|-|-".
             said += a.IsMissing(1) ? u"|-" : a.Bool(1) ? u"|ro" : u"|rw";
             said += a.IsMissing(2) ? u"|-" : u"|" + a.Str(2);
             r = said;
             return S_OK;
         },
         {u"FileName", u"ReadOnly", u"Format"},
         1},
        {kLiveObjects, u"LiveObjects", DISPATCH_PROPERTYGET, 0,
         [](TestObject&, A&, Variant& r) {
             r = int32_t(live.load());
             return S_OK;
         }},
        {kChild, u"Child", DISPATCH_METHOD, 0,
         [](TestObject&, A&, Variant& r) {
             // Each call makes a new TestObject, raising live; the caller gets it as an object of
             // its own.
             r = ComPtr<IDispatch>(new TestObject);
             return S_OK;
         }},
        {kName, u"Name", DISPATCH_PROPERTYGET, 0,
         [](TestObject& self, A&, Variant& r) {
             r = self.name_;
             return S_OK;
         }},
        {kName, u"Name", DISPATCH_PROPERTYPUT, 1,
         [](TestObject& self, A& a, Variant&) {
             self.name_ = a.Str(0);
             return S_OK;
         }},
        {kProcessId, u"ProcessId", DISPATCH_PROPERTYGET, 0,
         [](TestObject&, A&, Variant& r) {
             r = int32_t(getpid());
             return S_OK;
         }},
        {kEchoVariant, u"EchoVariant", DISPATCH_METHOD, 1,
         [](TestObject&, A& a, Variant& r) {
             r = a[0];
             return S_OK;
         }},
        {kThrowStd, u"ThrowStd", DISPATCH_METHOD, 0,
         [](TestObject&, A&, Variant&) -> HRESULT { throw std::runtime_error("plain failure"); }},
        {kQuitServer, u"QuitServer", DISPATCH_METHOD, 0,
         [](TestObject&, A&, Variant&) {
             // onQuit is empty unless the test server set it; the check avoids calling an empty
             // std::function, which would throw.
             if (onQuit) onQuit();
             return S_OK;
         }},
    };
    return members;
}

std::span<const DispatchMember<MarkedObject>> MarkedObject::Members() {
    static const DispatchMember<MarkedObject> members[] = {
        {kEcho, u"Echo", DISPATCH_METHOD, 1,
         [](MarkedObject&, DispatchArgs& a, Variant& r) {
             // The prefix shows that MarkedObject, not TestObject, served the call.
             r = u"marked " + a.Str(0);
             return S_OK;
         }},
    };
    return members;
}

HRESULT TestObject::Echo(const std::u16string& text, std::u16string* out) {
    // A null out pointer gives E_POINTER before anything is written.
    if (!out) return E_POINTER;
    *out = text;
    return S_OK;
}

HRESULT TestObject::Add(int32_t a, int32_t b, int32_t* sum) {
    if (!sum) return E_POINTER;
    // The sum is taken in 64 bits so an overflow can be seen: INT32_MAX + 1 gives 2147483648,
    // above INT32_MAX, so DISP_E_OVERFLOW is thrown and nothing is written to sum.
    int64_t total = int64_t(a) + b;
    if (total > INT32_MAX || total < INT32_MIN)
        throw ComError(DISP_E_OVERFLOW, "the sum does not fit");
    *sum = static_cast<int32_t>(total);
    return S_OK;
}

} // namespace corvane::com::test
