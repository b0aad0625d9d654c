/*
 * Checks Variant's conversions: the results ChangeType gives, the errors it throws when a value
 * would be lost or invented, typed reads that refuse to convert, strict type-aware equality, and
 * dispatch objects converting through their DISPID_VALUE property.
 */
#include "platform/com/Variant.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

using namespace corvane::com;

TEST(Variant, ConvertsAsAutomationDoes) {
    struct Case {
        Variant from;
        VARTYPE to;
        Variant expected;
    };
    // Each row is traced through ChangeType: "2.5" to VT_I4 gives 2 but 3.5 gives 4 (half to
    // even), true becomes -1 as VT_I4 and "True" as text, and 0xFFFFFFFF unsigned widens to VT_I8
    // as 4294967295, not -1.
    const Case cases[] = {
        {Variant(int32_t(42)), VT_BSTR, Variant(u"42")},
        {Variant(u" -17 "), VT_I4, Variant(int32_t(-17))},
        {Variant(u"2.5"), VT_I4, Variant(int32_t(2))}, // half to even
        {Variant(3.5), VT_I4, Variant(int32_t(4))},
        {Variant(u"1e3"), VT_R8, Variant(1000.0)},
        {Variant::Bool(true), VT_BSTR, Variant(u"True")},
        {Variant::Bool(true), VT_I4, Variant(int32_t(-1))},
        {Variant(u"False"), VT_BOOL, Variant::Bool(false)},
        {Variant(int32_t(7)), VT_BOOL, Variant::Bool(true)},
        {Variant(), VT_I4, Variant(int32_t(0))},
        {Variant(), VT_BSTR, Variant(u"")},
        {Variant(uint32_t(0xFFFFFFFF)), VT_I8, Variant::I8(0xFFFFFFFFll)},
        {Variant::I2(-5), VT_R8, Variant(-5.0)},
        {Variant(0.1), VT_BSTR, Variant(u"0.1")},
    };
    for (const auto& c : cases) {
        Variant got = c.from.ChangeType(c.to);
        // A mismatch reports both types and the loop goes on, so one run shows every failing row.
        EXPECT_EQ(got, c.expected) << "from type " << c.from.vt() << " to " << c.to;
    }
}

TEST(Variant, RejectsConversionsThatLoseOrInventValues) {
    struct Case {
        Variant from;
        VARTYPE to;
        HRESULT error;
    };
    // Neither empty nor partly numeric text reads as 0, and a value out of range is an overflow
    // rather than a mismatch, e.g. 70000 is above VT_I2's 32767.
    const Case cases[] = {
        {Variant(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH},
        {Variant(u""), VT_I4, DISP_E_TYPEMISMATCH},
        {Variant(u"\u0663"), VT_I4, DISP_E_TYPEMISMATCH}, // not ASCII digits
        {Variant(int32_t(-1)), VT_UI4, DISP_E_OVERFLOW},
        {Variant(int32_t(70000)), VT_I2, DISP_E_OVERFLOW},
        {Variant(1e300), VT_I4, DISP_E_OVERFLOW},
        {Variant(u"99999999999"), VT_I4, DISP_E_OVERFLOW},
        {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH},
        {Variant::Error(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH},
        {Variant(u"nan"), VT_R8, DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : cases) {
        try {
            c.from.ChangeType(c.to);
            // Reached only when ChangeType returned; any exception other than ComError leaves the
            // test and fails it.
            ADD_FAILURE() << "converted type " << c.from.vt() << " to " << c.to;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Error(), c.error) << "type " << c.from.vt() << " to " << c.to;
        }
    }
}

TEST(Variant, TypedReadsDoNotConvert) {
    Variant number(int32_t(5));
    EXPECT_EQ(number.integral(), 5);
    // Typed reads check the stored type: a VT_I4 has no text to read.
    EXPECT_THROW(number.bstr(), ComError);
    EXPECT_THROW(Variant(u"5").integral(), ComError);
    // Variant::Integral refuses a type that is not integral.
    EXPECT_THROW(Variant::Integral(VT_BSTR, 1), ComError);
    // Equal values of different types are different Variants.
    EXPECT_FALSE(Variant(int32_t(1)) == Variant(uint32_t(1)));
    // VT_DATE 1.0 and VT_R8 1.0 hold the same double yet compare unequal.
    EXPECT_FALSE(Variant::Date(1.0) == Variant(1.0));
}

#include "platform/com/Dispatch.h"

namespace {

// An object whose value (DISPID_VALUE) is a name, as Word's Style object is.
class Named : public DispatchObject<Named, IDispatch> {
public:
    // The only member is the DISPID_VALUE property get, which always yields the same text.
    static std::span<const DispatchMember<Named>> Members() {
        static const DispatchMember<Named> members[] = {
            {DISPID_VALUE, u"NameLocal", DISPATCH_PROPERTYGET, 0,
             [](Named&, DispatchArgs&, Variant& r) {
                 r = u"Heading 1";
                 return S_OK;
             }},
        };
        return members;
    }
};

} // namespace

TEST(Variant, ObjectsConvertThroughTheirValue) {
    Variant object(ComPtr<IDispatch>(new Named));
    EXPECT_EQ(object.ToString(), u"Heading 1");
    // ToI4 also goes through the value, whose text "Heading 1" does not parse as a number.
    EXPECT_THROW(object.ToI4(), ComError); // the value is no number
}
