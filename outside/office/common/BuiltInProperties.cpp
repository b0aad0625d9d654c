/*
 * Builds the list of built-in document properties from a package's core and application
 * properties, and serves it through a dispatch collection whose items are single property objects.
 * The collection holds only a source function and calls it on every Count and Item, so each answer
 * reflects the host's state at that moment. Item copies one entry out of the fresh list into a new
 * DocumentProperty. Name lookups in both the collection and setProperty ignore ASCII letter case.
 * Dates become OLE automation dates in local time, and numbers outside the 32-bit range are left
 * without a value.
 */
#include "outside/office/common/BuiltInProperties.h"

#include <ctime>
#include <span>

#include "outside/office/common/OfficeErrors.h"
#include "platform/com/Dispatch.h"
#include "platform/text/Utf16.h"
#include "platform/time/OleDate.h"

namespace corvane::office {
namespace {

using platform::toUtf16;

// Adds no methods to IDispatch; it only gives the collection its own interface ID and names its
// base.
class IDocumentProperties : public com::IDispatch {
public:
    static constexpr com::IID kIid = com::GuidOf("{6F1C2E84-3B5A-4D97-A2C1-7E8F90A1B2C3}");
    using Base = com::IDispatch;
};

class IDocumentProperty : public com::IDispatch {
public:
    static constexpr com::IID kIid = com::GuidOf("{6F1C2E85-3B5A-4D97-A2C1-7E8F90A1B2C3}");
    using Base = com::IDispatch;
};

// One property, holding its own copy of the entry taken from the source's list, so it does not see
// later changes made by the source.
class DocumentProperty : public com::DispatchObject<DocumentProperty, IDocumentProperty> {
public:
    explicit DocumentProperty(PropertyValue value) : value_(std::move(value)) {}
    static std::span<const com::DispatchMember<DocumentProperty>> Members()
    {
        static const com::DispatchMember<DocumentProperty> members[] = {
            {com::DISPID_VALUE, u"Value", com::DISPATCH_PROPERTYGET, 0,
             [](DocumentProperty& self, com::DispatchArgs&, com::Variant& r) {
                 // A property with no value (an absent date, an out-of-range number, Number of
                 // Bytes) raises E_FAIL naming the property, rather than returning an empty
                 // variant.
                 if (!self.value_.value)
                     raiseOfficeError(com::E_FAIL, "The document has no value for the property \"" +
                                                      platform::toUtf8(self.value_.name) + "\"");
                 r = *self.value_.value;
                 return com::S_OK;
             }},
            {1, u"Name", com::DISPATCH_PROPERTYGET, 0,
             [](DocumentProperty& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.value_.name);
                 return com::S_OK;
             }},
            {2, u"Type", com::DISPATCH_PROPERTYGET, 0,
             [](DocumentProperty& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.value_.type);
                 return com::S_OK;
             }},
        };
        return members;
    }

private:
    PropertyValue value_;
};

// Compares two names with ASCII A–Z folded to lower case, while other characters, including
// non-ASCII letters, must match exactly. For example "last save time" matches "Last Save Time",
// but strings of different length never match.
bool sameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

class DocumentPropertiesCollection
    : public com::DispatchObject<DocumentPropertiesCollection, IDocumentProperties> {
public:
    explicit DocumentPropertiesCollection(PropertySource source) : source_(std::move(source)) {}
    static std::span<const com::DispatchMember<DocumentPropertiesCollection>> Members()
    {
        // Item is listed under DISPID_VALUE, so it is the default member, and it accepts both
        // property-get and method calls with one argument.
        static const com::DispatchMember<DocumentPropertiesCollection> members[] = {
            {com::DISPID_VALUE, u"Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1,
             [](DocumentPropertiesCollection& self, com::DispatchArgs& a, com::Variant& r) {
                 r = com::Variant(self.item(a[0]));
                 return com::S_OK;
             },
             {u"Index"}},
            {1, u"Count", com::DISPATCH_PROPERTYGET, 0,
             [](DocumentPropertiesCollection& self, com::DispatchArgs&, com::Variant& r) {
                 // Count calls the source and builds the whole list just to take its size.
                 r = com::Variant(int32_t(self.source_().size()));
                 return com::S_OK;
             }},
        };
        return members;
    }

private:
    // Resolves Index against a fresh list. A string is a name looked up ignoring case, with the
    // first match winning; anything else is converted to a 1-based position. Moving the entry out
    // is harmless because the list is a local copy. With 30 entries, 1 returns Title and 30 the
    // last entry, while 0, 31 or an unknown name all end in kInvalidArgument.
    com::ComPtr<com::IDispatch> item(const com::Variant& index)
    {
        std::vector<PropertyValue> list = source_();
        if (index.vt() == com::VT_BSTR) {
            for (PropertyValue& p : list)
                if (sameName(p.name, index.bstr()))
                    return com::ComPtr<com::IDispatch>(new DocumentProperty(std::move(p)));
        } else {
            int32_t i = 0;
            try {
                // A value that cannot be converted to a 32-bit integer raises ComError here, which
                // is reported as the same invalid-argument error as a bad position.
                i = index.ToI4();
            } catch (const com::ComError&) {
                raiseOfficeError(kInvalidArgument, "Invalid procedure call or argument");
            }
            if (i >= 1 && size_t(i) <= list.size())
                return com::ComPtr<com::IDispatch>(new DocumentProperty(std::move(list[size_t(i - 1)])));
        }
        // Reached for an unmatched name or a position outside 1..size. raiseOfficeError does not
        // return, so the function never falls off its end.
        raiseOfficeError(kInvalidArgument, "Invalid procedure call or argument");
    }

    PropertySource source_;
};

// An absent moment stays absent, so the property has no value instead of a zero date.
std::optional<com::Variant> date(const std::optional<std::chrono::sys_seconds>& moment)
{
    if (!moment)
        return std::nullopt;
    return com::Variant::Date(oleDateOf(*moment));
}

std::optional<com::Variant> number(const std::optional<int64_t>& n)
{
    // Outside the 32-bit range the count is dropped: 3000000000 exceeds INT32_MAX, so reading that
    // property raises E_FAIL rather than giving a truncated number.
    if (!n || *n < INT32_MIN || *n > INT32_MAX)
        return std::nullopt;
    return com::Variant(int32_t(*n));
}

} // namespace

// Breaks the moment into local calendar fields and hands them to the platform's OLE date
// conversion. struct tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 4
// become 2024 and 5. A leap second of 60 is clamped to 59 so the second stays within 0..59.
double oleDateOf(std::chrono::sys_seconds moment)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    // The result depends on the process's time zone, so the same moment can give different dates
    // in different zones.
    localtime_r(&t, &local);
    platform::CalendarTime c;
    c.year = uint16_t(local.tm_year + 1900);
    c.month = uint16_t(local.tm_mon + 1);
    c.day = uint16_t(local.tm_mday);
    c.hour = uint16_t(local.tm_hour);
    c.minute = uint16_t(local.tm_min);
    c.second = uint16_t(std::min(local.tm_sec, 59));
    double out = 0;
    platform::calendarToOleDate(c, out);
    return out;
}

// The order of entries is the 1-based order used by Item, so inserting or moving one shifts every
// index after it; the tests expect Author at 3 and 30 entries in all. Text entries always carry a
// value, empty when the package has none. Security is always 0, Format is always empty text, and
// Number of Bytes never has a value.
std::vector<PropertyValue> builtInProperties(const DocumentProperties& p, std::u16string_view applicationName)
{
    const CoreProperties& c = p.core;
    const AppProperties& a = p.app;
    auto text = [](const std::string& s) { return std::optional<com::Variant>(com::Variant(toUtf16(s))); };
    constexpr int32_t S = msoPropertyTypeString, N = msoPropertyTypeNumber, D = msoPropertyTypeDate;
    return {
        {u"Title", S, text(c.title)},
        {u"Subject", S, text(c.subject)},
        {u"Author", S, text(c.creator)},
        {u"Keywords", S, text(c.keywords)},
        {u"Comments", S, text(c.description)},
        {u"Template", S, text(a.templateName)},
        {u"Last Author", S, text(c.lastModifiedBy)},
        {u"Revision Number", S, text(c.revision)},
        {u"Application Name", S, com::Variant(std::u16string(applicationName))},
        {u"Last Print Date", D, date(c.lastPrinted)},
        {u"Creation Date", D, date(c.created)},
        {u"Last Save Time", D, date(c.modified)},
        {u"Total Editing Time", N, number(a.totalTime)},
        {u"Number of Pages", N, number(a.pages)},
        {u"Number of Words", N, number(a.words)},
        {u"Number of Characters", N, number(a.characters)},
        {u"Security", N, com::Variant(int32_t(0))},
        {u"Category", S, text(c.category)},
        {u"Format", S, text("")},
        {u"Manager", S, text(a.manager)},
        {u"Company", S, text(a.company)},
        {u"Number of Bytes", N, std::nullopt},
        {u"Number of Lines", N, number(a.lines)},
        {u"Number of Paragraphs", N, number(a.paragraphs)},
        {u"Number of Slides", N, number(a.slides)},
        {u"Number of Notes", N, number(a.notes)},
        {u"Number of Hidden Slides", N, number(a.hiddenSlides)},
        {u"Number of Multimedia Clips", N, number(a.multimediaClips)},
        {u"Hyperlink base", S, text(a.hyperlinkBase)},
        {u"Number of Characters (with spaces)", N, number(a.charactersWithSpaces)},
    };
}

// Changes only the first entry whose name matches ignoring ASCII case, and passing nullopt leaves
// that property without a value. Returns false and changes nothing when no name matches.
bool setProperty(std::vector<PropertyValue>& list, std::u16string_view name, std::optional<com::Variant> value)
{
    for (PropertyValue& p : list)
        if (sameName(p.name, name)) {
            p.value = std::move(value);
            return true;
        }
    return false;
}

// The returned collection keeps the source and calls it on each request, so anything the source
// captures by reference must stay alive as long as the collection is in use.
com::ComPtr<com::IDispatch> makeDocumentProperties(PropertySource source)
{
    return com::ComPtr<com::IDispatch>(new DocumentPropertiesCollection(std::move(source)));
}

} // namespace corvane::office
