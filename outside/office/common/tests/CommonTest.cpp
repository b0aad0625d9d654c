/*
 * Tests the shared built-in properties collection through late-bound dispatch calls, and checks
 * the error code and the file name that each host's open failure produces.
 */
#include "outside/office/common/BuiltInProperties.h"
#include "outside/office/common/OfficeErrors.h"

#include <gtest/gtest.h>

#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/time/OleDate.h"

namespace corvane::office {
namespace {

// Runs the call and returns the HRESULT of the ComError it throws, or S_OK when it returns
// normally; other exceptions are not caught.
com::HRESULT errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const com::ComError& e) {
        return e.Error();
    }
    return com::S_OK;
}

TEST(BuiltInPropertiesTest, TheCollectionAnswersByIndexAndNameWithLiveValues)
{
    DocumentProperties source;
    source.core.title = "Plan";
    source.core.creator = "Ann";
    // Midnight UTC on 6 May 2024 stays in 2024 in any local time zone, so the year check below
    // holds whatever the zone is.
    source.core.modified = std::chrono::sys_days{std::chrono::year{2024} / 5 / 6};
    int pages = 3;
    // The source captures pages by reference, so a later change to pages is seen by the next Item
    // call without rebuilding the collection.
    auto props = makeDocumentProperties([&] {
        auto list = builtInProperties(source, u"Microsoft Word");
        setProperty(list, u"Number of Pages", com::Variant(int32_t(pages)));
        return list;
    });
    com::IDispatch* p = props.get();
    // 30 is the number of entries that builtInProperties returns.
    EXPECT_EQ(com::GetProperty(p, u"Count").ToI4(), 30);
    auto first = com::GetProperty(p, u"Item", {com::Variant(int32_t(1))});
    EXPECT_EQ(com::GetProperty(first.dispatch(), u"Name").bstr(), u"Title");
    EXPECT_EQ(com::GetProperty(first.dispatch(), u"Value").bstr(), u"Plan");
    EXPECT_EQ(com::GetProperty(first.dispatch(), u"Type").ToI4(), msoPropertyTypeString);

    // The names the importers walk for, in order; "Author" is the third.
    auto third = com::GetProperty(p, u"Item", {com::Variant(int32_t(3))});
    EXPECT_EQ(com::GetProperty(third.dispatch(), u"Name").bstr(), u"Author");

    // The lower-case name checks that lookup ignores letter case.
    auto saved = com::GetProperty(p, u"Item", {com::Variant(u"last save time")});
    const com::Variant when = com::GetProperty(saved.dispatch(), u"Value");
    EXPECT_EQ(when.vt(), com::VT_DATE);
    platform::CalendarTime c;
    ASSERT_TRUE(platform::oleDateToCalendar(when.real(), c));
    EXPECT_EQ(c.year, 2024);

    pages = 9; // laid out again
    // The source runs again for this Item call, and setProperty stores the new value 9.
    auto count = com::GetProperty(p, u"Item", {com::Variant(u"Number of Pages")});
    EXPECT_EQ(com::GetProperty(count.dispatch(), u"Value").ToI4(), 9);

    // A date the document does not have cannot be read; bad indexes raise Office's error.
    auto printed = com::GetProperty(p, u"Item", {com::Variant(u"Last Print Date")});
    // No lastPrinted was set, so that property has no value and reading it raises E_FAIL.
    EXPECT_EQ(errorOf([&] { com::GetProperty(printed.dispatch(), u"Value"); }), com::E_FAIL);
    // 0 and 31 fall just outside 1..30, and "Nope" matches no name.
    for (const com::Variant& bad : {com::Variant(int32_t(0)), com::Variant(int32_t(31)), com::Variant(u"Nope")})
        EXPECT_EQ(errorOf([&] { com::GetProperty(p, u"Item", {bad}); }), kInvalidArgument);
    // The dispatch layer itself rejects an unknown member name with DISP_E_UNKNOWNNAME, before the
    // collection is involved.
    EXPECT_EQ(errorOf([&] { com::GetProperty(p, u"NoSuchMember"); }), com::DISP_E_UNKNOWNNAME);
}

TEST(OfficeErrorsTest, OpenFailuresRaiseEachApplicationsCode)
{
    const PackageError password(PackageError::Kind::WrongPassword, "wrong");
    const PackageError missing(PackageError::Kind::NotFound, "missing");
    const PackageError damaged(PackageError::Kind::Damaged, "damaged");
    const struct {
        DocumentKind host;
        const PackageError& error;
        com::HRESULT code;
    } cases[] = {
        {DocumentKind::Word, password, kWordWrongPassword},
        {DocumentKind::Word, missing, kWordFileNotFound},
        {DocumentKind::Word, damaged, kWordFileCorrupt},
        {DocumentKind::Excel, password, kExcelError},
        {DocumentKind::Excel, damaged, kExcelError},
        {DocumentKind::PowerPoint, password, com::E_FAIL},
        {DocumentKind::PowerPoint, damaged, static_cast<com::HRESULT>(0x8007000D)},
    };
    // Each case must throw: ADD_FAILURE marks a call that returns normally, and the description
    // must contain the file name a.doc.
    for (const auto& c : cases) {
        try {
            raiseOpenError(c.host, c.error, "/tmp/a.doc");
            ADD_FAILURE();
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.Error(), c.code);
            EXPECT_NE(e.Description().find("a.doc"), std::string::npos);
        }
    }
    // Pins the numeric values of two codes, so a change to officeError or to the error numbers
    // makes the test fail.
    EXPECT_EQ(kWordWrongPassword, static_cast<com::HRESULT>(0x800A1520));
    EXPECT_EQ(kExcelError, static_cast<com::HRESULT>(0x800A03EC));
}

} // namespace
} // namespace corvane::office
