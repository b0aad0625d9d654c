#pragma once
// A small stand-in for an Office application in the converters' unit tests: objects whose
// members are late-bound by name, each a stored property or a handler, with a shared log of the
// calls made. FakeWord builds the Word members the converters call.

#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvane::converters::testing {

using Log = std::vector<std::string>;

class FakeObject : public com::ComObject<com::IDispatch> {
public:
    // `args` in call order; `names` name the last names.size() of them.
    using Handler = std::function<com::Variant(std::vector<com::Variant>& args,
                                               const std::vector<std::u16string>& names)>;

    FakeObject(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}

    // A member answered by `handler` (methods, and property gets with arguments).
    FakeObject& On(std::u16string member, Handler handler);
    // A property read and written as a stored value.
    FakeObject& Set(std::u16string member, com::Variant value);
    com::Variant Get(const std::u16string& member) const;

    com::HRESULT GetIDsOfNames(std::u16string_view name, com::DISPID* id) override;
    com::HRESULT Invoke(com::DISPID id, uint16_t flags, std::vector<com::Variant>& args,
                        com::Variant* result) override;
    com::HRESULT InvokeNamed(com::DISPID id, uint16_t flags, std::vector<com::Variant>& args,
                             const std::vector<std::u16string>& names,
                             com::Variant* result) override;

private:
    int Id(std::u16string_view name);

    std::string name_;
    std::shared_ptr<Log> log_;
    std::vector<std::u16string> members_; // DISPID = index + 1
    std::map<int, Handler> handlers_;
    std::map<int, com::Variant> values_;
};

com::ComPtr<FakeObject> MakeFake(std::string name, std::shared_ptr<Log> log);
com::Variant AsVariant(const com::ComPtr<FakeObject>& object);

// The value of the argument named `name`, else the one at `position`; empty when neither.
com::Variant Argument(const std::vector<com::Variant>& args, const std::vector<std::u16string>& names,
                      std::u16string_view name, size_t position);

struct FakeWordDocument {
    std::u16string folder = u"/docs";
    std::u16string name = u"Report.docx";
    std::u16string password;  // the password to open; empty: none
    int pages = 3;
    // Built-in properties in their order (Name, Value); a value of VT_ERROR cannot be read.
    std::vector<std::pair<std::u16string, com::Variant>> properties = {
        {u"Title", com::Variant(u"The title")}, {u"Subject", com::Variant(u"")},
        {u"Author", com::Variant(u"Ann")}, {u"Keywords", com::Variant(u"k")},
        {u"Number of Pages", com::Variant(3)}};
};

// A Word application with one document that Documents.Open opens (or none), the members the
// converters call, and the log of calls ("Object.Member" for methods, "Object.Member=value" for
// property puts).
struct FakeWord {
    explicit FakeWord(FakeWordDocument document = {});

    std::shared_ptr<Log> log = std::make_shared<Log>();
    FakeWordDocument fake;
    com::ComPtr<FakeObject> application, documents, document, selection, options;
    int openCalls = 0;
    // Named arguments of the last PrintOut.
    std::map<std::u16string, com::Variant> printed;
    // What Selection.TypeText typed.
    std::u16string typed;
    // Makes ActiveDocument answer the document (RunType 1) instead of failing.
    void MakeActive();
    bool Logged(std::string_view entry) const;
};

} // namespace corvane::converters::testing
