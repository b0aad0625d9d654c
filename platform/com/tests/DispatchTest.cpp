/*
 * Tests late-bound calls on TestObject through IDispatch and the Automation helpers. They cover
 * name lookup in any letter case, argument conversion, the HRESULT each bad call yields, error
 * text carried with a failure, and by-reference arguments written back. QueryInterface identity
 * and reference counting are checked too. Each test builds its own object.
 */
#include "platform/com/Dispatch.h"

#include "OpenCases.h"
#include "TestClass.h"
#include "platform/com/Automation.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

using namespace corvane::com;
using corvane::com::test::TestObject;

namespace {
ComPtr<IDispatch> NewTestObject() {
    return ComPtr<IDispatch>(new TestObject);
}
} // namespace

TEST(Dispatch, CallsMembersByNameWithAnyLetterCase) {
    auto object = NewTestObject();
    EXPECT_EQ(CallMethod(object.get(), u"Add", {int32_t(2), int32_t(40)}), Variant(int32_t(42)));
    // The text "2" and the real 3.0 are converted to the integer parameters before the call,
    // giving 5.
    EXPECT_EQ(CallMethod(object.get(), u"aDD", {u"2", 3.0}), Variant(int32_t(5)));
    EXPECT_EQ(GetProperty(object.get(), u"Name"), Variant(u"unnamed"));
    // A character outside the BMP, held as a surrogate pair, must come back unchanged.
    PutProperty(object.get(), u"name", Variant(u"Jo\U0001F600"));
    EXPECT_EQ(GetProperty(object.get(), u"Name"), Variant(u"Jo\U0001F600"));
    // A property get may be called as a method; a method is no property to put.
    EXPECT_EQ(CallMethod(object.get(), u"Name"), Variant(u"Jo\U0001F600"));
    try {
        PutProperty(object.get(), u"Add", Variant(int32_t(1)));
        ADD_FAILURE();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), DISP_E_MEMBERNOTFOUND);
    }
}

TEST(Dispatch, ReportsBadCallsWithTheirResults) {
    auto object = NewTestObject();
    struct Case {
        const char16_t* member;
        std::vector<Variant> args;
        HRESULT expected;
    };
    const Case cases[] = {
        {u"NoSuchMember", {}, DISP_E_UNKNOWNNAME},
        {u"Add", {int32_t(1)}, DISP_E_BADPARAMCOUNT},
        {u"Add", {int32_t(1), int32_t(2), int32_t(3)}, DISP_E_BADPARAMCOUNT},
        {u"Add", {u"one", int32_t(2)}, DISP_E_TYPEMISMATCH},
        {u"Add", {int32_t(INT32_MAX), int32_t(1)}, DISP_E_OVERFLOW},
    };
    // DISP_E_UNKNOWNNAME is for a name that fails lookup, while DISP_E_MEMBERNOTFOUND below is for
    // an unknown ID. INT32_MAX + 1 overflows the int32 sum.
    for (const auto& c : cases) {
        try {
            CallMethod(object.get(), c.member, c.args);
            ADD_FAILURE() << "no failure";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Error(), c.expected) << e.what();
        }
    }
    std::vector<Variant> none;
    EXPECT_EQ(object->Invoke(999, DISPATCH_METHOD, none, nullptr), DISP_E_MEMBERNOTFOUND);
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(u"Echo", &id), S_OK);
    EXPECT_EQ(id, test::kEcho);
}

TEST(Dispatch, ErrorTextReachesTheCallerWithTheResult) {
    auto object = NewTestObject();
    // Through Invoke: the HRESULT, and the text in the thread's error info.
    std::vector<Variant> args{int32_t(0x80041234), Variant(u"disk \u00E9crite pleine")};
    // Fail takes the HRESULT to report and its text, and Invoke returns that same HRESULT.
    EXPECT_EQ(object->Invoke(test::kFail, DISPATCH_METHOD, args, nullptr), HRESULT(0x80041234));
    auto info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"disk \u00E9crite pleine");
    EXPECT_FALSE(GetErrorInfo()) << "taking the error info clears it";

    // Through the late-bound helper: a ComError with both.
    try {
        CallMethod(object.get(), u"Fail", {int32_t(E_ACCESSDENIED), Variant(u"no entry")});
        ADD_FAILURE();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), E_ACCESSDENIED);
        EXPECT_EQ(e.Description(), "no entry");
    }
    // Other exceptions become E_FAIL with their text; a success code thrown is still a failure.
    try {
        CallMethod(object.get(), u"ThrowStd");
        ADD_FAILURE();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(e.Description(), "plain failure");
    }
    // S_FALSE is a success code and cannot report a failure, so E_FAIL takes its place.
    std::vector<Variant> success{int32_t(S_FALSE), Variant(u"odd")};
    EXPECT_EQ(object->Invoke(test::kFail, DISPATCH_METHOD, success, nullptr), E_FAIL);
    // A successful call leaves no stale text behind.
    GetErrorInfo();
    SetErrorInfo({u"stale", {}});
    EXPECT_EQ(CallMethod(object.get(), u"Echo", {u"x"}), Variant(u"x"));
    EXPECT_FALSE(GetErrorInfo());
}

TEST(Dispatch, WritesByReferenceArgumentsBack) {
    auto object = NewTestObject();
    std::vector<Variant> args{Variant(u"left"), Variant(int32_t(9))};
    // Swap exchanges its two arguments through the vector, and each value keeps its type.
    CallMethodRef(object.get(), u"Swap", args);
    EXPECT_EQ(args[0], Variant(int32_t(9)));
    EXPECT_EQ(args[1], Variant(u"left"));
}

TEST(Dispatch, QueryInterfaceAnswersForTheWholeChainWithOneIdentity) {
    auto object = NewTestObject();
    auto typed = QueryInterface<test::ITestObject>(object);
    auto unknown = QueryInterface<IUnknown>(object);
    auto dispatch = QueryInterface<IDispatch>(typed);
    ASSERT_TRUE(typed && unknown && dispatch);
    EXPECT_EQ(dispatch.get(), object.get());
    EXPECT_EQ(QueryInterface<IUnknown>(typed).get(), unknown.get());
    EXPECT_FALSE(QueryInterface<test::IOtherInterface>(object));
    // Seeded with a non-null value to show that a failed query writes nullptr into it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(test::IOtherInterface::kIid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->QueryInterface(IUnknown::kIid, nullptr), E_POINTER);

    // live counts existing TestObjects; the object goes away only when the last of the four
    // references is released.
    int before = TestObject::live;
    object.reset();
    typed.reset();
    unknown.reset();
    EXPECT_EQ(TestObject::live, before) << "one reference still held";
    dispatch.reset();
    EXPECT_EQ(TestObject::live, before - 1);
}

TEST(Dispatch, PassesArgumentsByNameAndLeavesOptionalOnesOut) {
    // The cases for named and left-out arguments are shared from OpenCases.h.
    test::CheckOpenCases(NewTestObject().get());
}
