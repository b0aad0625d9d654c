#pragma once
// Calls of the test class's Open(FileName, [ReadOnly], [Format]), checked the same way in this
// process and across processes.

#include "TestClass.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

namespace corvane::com::test {

// Calls of Open(FileName, [ReadOnly], [Format]) and what each gives.
struct OpenCase {
    const char* what;
    std::vector<Variant> args;
    std::vector<NamedArg> named;
    HRESULT hr;
    std::u16string said;
};
inline const OpenCase kOpenCases[] = {
    {"positional only", {u"a.doc"}, {}, S_OK, u"a.doc|-|-"},
    {"all positional", {u"a.doc", Variant::Bool(true), int32_t(3)}, {}, S_OK, u"a.doc|ro|3"},
    {"named after positional", {u"a.doc"}, {{u"format", int32_t(7)}}, S_OK, u"a.doc|-|7"},
    {"named only, any order",
     {},
     {{u"ReadOnly", Variant::Bool(false)}, {u"FileName", u"b.doc"}},
     S_OK,
     u"b.doc|rw|-"},
    {"unknown name", {u"a.doc"}, {{u"Colour", int32_t(1)}}, DISP_E_PARAMNOTFOUND, u""},
    {"named twice", {u"a.doc"}, {{u"FileName", u"b.doc"}}, DISP_E_PARAMNOTFOUND, u""},
    {"required left out", {}, {{u"Format", int32_t(1)}}, DISP_E_PARAMNOTOPTIONAL, u""},
    {"nothing given", {}, {}, DISP_E_BADPARAMCOUNT, u""},
    {"too many", {u"a", int32_t(1), int32_t(2), int32_t(3)}, {}, DISP_E_BADPARAMCOUNT, u""},
};

// Makes each call of kOpenCases on `object` and checks its result; then a named by-reference call.
inline void CheckOpenCases(IDispatch* object) {
    for (const auto& c : kOpenCases) {
        try {
            Variant got = CallMethod(object, u"Open", c.args, c.named);
            EXPECT_EQ(c.hr, S_OK) << c.what;
            EXPECT_EQ(got, Variant(c.said)) << c.what;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Error(), c.hr) << c.what;
        }
    }
    // By-reference values return to where the caller put them, named or not.
    std::vector<Variant> args{Variant(u"for second"), Variant(u"for first")};
    std::vector<std::u16string> names{u"second", u"FIRST"};
    ASSERT_EQ(object->InvokeNamed(kSwap, DISPATCH_METHOD, args, names, nullptr), S_OK);
    EXPECT_EQ(args[0], Variant(u"for first"));
    EXPECT_EQ(args[1], Variant(u"for second"));
}

} // namespace corvane::com::test
