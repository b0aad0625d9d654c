/*
 * Implements late-bound fake Automation objects and a fake Word built from them. Each FakeObject
 * gives a member name an id the first time On or Set names it. GetIDsOfNames finds only names
 * registered that way. InvokeNamed stores a put's value, and answers a get or a method call from
 * the member's handler, or else from its stored value. Each call writes to a Log that all of a
 * FakeWord's objects share. FakeWord wires the application, documents, document, selection and
 * options together, with handlers that count opens, check the password, serve built-in properties
 * and record what was printed and typed.
 */
#include "FakeOffice.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/text/Utf16.h"

#include <algorithm>

namespace corvane::converters::testing {

namespace {

// Renders a put's value for the log; a value whose ToString throws is logged as "?", so the put
// itself still succeeds.
std::string Text(const com::Variant& value) {
    try {
        return platform::toUtf8(value.ToString());
    } catch (const std::exception&) {
        return "?";
    }
}

} // namespace

// Linear search over the registered names using NameEquals; a new name is appended, so ids run 1,
// 2, 3… in first-use order and 0 is never given out.
int FakeObject::Id(std::u16string_view name) {
    for (size_t i = 0; i < members_.size(); ++i)
        if (com::detail::NameEquals(members_[i], name)) return static_cast<int>(i + 1);
    members_.emplace_back(name);
    return static_cast<int>(members_.size());
}

FakeObject& FakeObject::On(std::u16string member, Handler handler) {
    // A later On for the same member replaces its handler; a handler and a stored value may both
    // exist, and the handler answers gets and calls.
    handlers_[Id(member)] = std::move(handler);
    return *this;
}

FakeObject& FakeObject::Set(std::u16string member, com::Variant value) {
    values_[Id(member)] = std::move(value);
    return *this;
}

// Unlike Id, this never registers the name; an unknown or unset member reads as an empty Variant.
com::Variant FakeObject::Get(const std::u16string& member) const {
    for (size_t i = 0; i < members_.size(); ++i)
        if (com::detail::NameEquals(members_[i], member)) {
            auto it = values_.find(static_cast<int>(i + 1));
            return it == values_.end() ? com::Variant() : it->second;
        }
    return {};
}

// Lookup only: an unknown name is not added, so the caller gets DISPID_UNKNOWN and
// DISP_E_UNKNOWNNAME.
com::HRESULT FakeObject::GetIDsOfNames(std::u16string_view name, com::DISPID* id) {
    for (size_t i = 0; i < members_.size(); ++i)
        if (com::detail::NameEquals(members_[i], name)) {
            *id = static_cast<com::DISPID>(i + 1);
            return com::S_OK;
        }
    *id = com::DISPID_UNKNOWN;
    return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT FakeObject::Invoke(com::DISPID id, uint16_t flags, std::vector<com::Variant>& args,
                                com::Variant* result) {
    return InvokeNamed(id, flags, args, {}, result);
}

com::HRESULT FakeObject::InvokeNamed(com::DISPID id, uint16_t flags,
                                     std::vector<com::Variant>& args,
                                     const std::vector<std::u16string>& names,
                                     com::Variant* result) {
    // Ids outside 1..members_.size() are rejected before members_[id - 1] is indexed.
    if (id < 1 || static_cast<size_t>(id) > members_.size()) return com::DISP_E_MEMBERNOTFOUND;
    // The log prefix, e.g. "Document.Close".
    const std::string member = name_ + "." + platform::toUtf8(members_[id - 1]);
    return com::detail::GuardCall([&]() -> com::HRESULT {
        // A put takes the last argument as the value and overwrites the stored one, even for a
        // member that has a handler; later gets still go to that handler.
        if (flags & com::DISPATCH_PROPERTYPUT) {
            log_->push_back(member + "=" + Text(args.back()));
            values_[id] = args.back();
            return com::S_OK;
        }
        com::Variant value;
        if (auto handler = handlers_.find(id); handler != handlers_.end()) {
            // Only method calls are logged; property gets answered by a handler, such as
            // ActiveDocument, leave no entry.
            if (flags & com::DISPATCH_METHOD) log_->push_back(member);
            value = handler->second(args, names);
        } else if (auto stored = values_.find(id); stored != values_.end()) {
            value = stored->second;
        } else {
            return com::DISP_E_MEMBERNOTFOUND;
        }
        // The caller may pass no result when it discards the value.
        if (result) *result = std::move(value);
        return com::S_OK;
    });
}

com::ComPtr<FakeObject> MakeFake(std::string name, std::shared_ptr<Log> log) {
    return com::ComPtr<FakeObject>(new FakeObject(std::move(name), std::move(log)));
}

com::Variant AsVariant(const com::ComPtr<FakeObject>& object) {
    return com::Variant(com::ComPtr<com::IDispatch>(object.get()));
}

com::Variant Argument(const std::vector<com::Variant>& args, const std::vector<std::u16string>& names,
                      std::u16string_view name, size_t position) {
    // Named arguments are the last names.size() of args. Example: 4 args and names {Visible,
    // ReadOnly} give 2 positional, and "ReadOnly" resolves to args[3].
    const size_t positional = args.size() - names.size();
    for (size_t i = 0; i < names.size(); ++i)
        if (com::detail::NameEquals(names[i], name)) return args[positional + i];
    // The position counts only the positional arguments; a name not given and a position past them
    // yield an empty Variant.
    return position < positional ? args[position] : com::Variant();
}

FakeWord::FakeWord(FakeWordDocument document) : fake(std::move(document)) {
    using Args = std::vector<com::Variant>;
    using Names = std::vector<std::u16string>;
    // Handlers that return nothing make a member callable, and so logged, with no other effect.
    auto nothing = [](Args&, const Names&) { return com::Variant(); };

    application = MakeFake("Application", log);
    documents = MakeFake("Documents", log);
    this->document = MakeFake("Document", log);
    selection = MakeFake("Selection", log);
    options = MakeFake("Options", log);

    auto font = MakeFake("Font", log);
    font->Set(u"Size", com::Variant(12)).Set(u"ColorIndex", com::Variant(0));
    auto pane = MakeFake("Pane", log);
    auto view = MakeFake("View", log);
    auto window = MakeFake("Window", log);
    view->Set(u"SeekView", com::Variant(0));
    pane->Set(u"View", AsVariant(view));
    window->Set(u"ActivePane", AsVariant(pane));

    application->Set(u"Version", com::Variant(u"12.0"))
        .Set(u"Name", com::Variant(u"Word"))
        .Set(u"Documents", AsVariant(documents))
        .Set(u"Selection", AsVariant(selection))
        .Set(u"Options", AsVariant(options))
        .Set(u"ActiveWindow", AsVariant(window))
        .Set(u"ScreenUpdating", com::Variant(1))
        .Set(u"ActivePrinter", com::Variant(u"Office printer"))
        .On(u"ActiveDocument",
            [](Args&, const Names&) -> com::Variant {
                // Until MakeActive replaces this handler, reading ActiveDocument fails, as it does
                // in Word when no document is open.
                throw com::ComError(static_cast<com::HRESULT>(0x800A1098), "No document is open");
            })
        .On(u"ScreenRefresh", nothing);
    options->Set(u"PrintDraft", com::Variant(1))
        .Set(u"PrintReverse", com::Variant(0))
        .Set(u"MapPaperSize", com::Variant(1));

    // Counts every call, including ones that fail. The password comes from the named
    // PasswordDocument argument or the fourth positional one. An empty fake.password accepts any
    // password.
    documents->On(u"Open", [this](Args& args, const Names& names) -> com::Variant {
        ++openCalls;
        const std::u16string password = Argument(args, names, u"PasswordDocument", 3).ToString();
        if (!fake.password.empty() && password != fake.password)
            throw com::ComError(static_cast<com::HRESULT>(0x800A1520), "The password is incorrect");
        return AsVariant(this->document);
    });

    auto properties = MakeFake("Properties", log);
    properties->Set(u"Count", com::Variant(static_cast<int32_t>(fake.properties.size())));
    // Item by BSTR name takes the last matching entry (e.g. "Author" gives index 3); by number it
    // is 1-based. Anything out of 1..size throws DISP_E_PARAMNOTFOUND.
    properties->On(u"Item", [this](Args& args, const Names&) -> com::Variant {
        size_t index = 0;
        if (args.at(0).vt() == com::VT_BSTR) {
            for (size_t i = 0; i < fake.properties.size(); ++i)
                if (fake.properties[i].first == args[0].bstr()) index = i + 1;
        } else {
            index = static_cast<size_t>(args[0].ToI4());
        }
        if (index < 1 || index > fake.properties.size())
            throw com::ComError(com::DISP_E_PARAMNOTFOUND, "no such property");
        // Each Item call builds a new Property object.
        auto item = MakeFake("Property", log);
        item->Set(u"Name", com::Variant(fake.properties[index - 1].first));
        const com::Variant& value = fake.properties[index - 1].second;
        // A VT_ERROR value makes reading Value throw E_FAIL, while Name stays readable.
        if (value.vt() == com::VT_ERROR)
            item->On(u"Value", [](Args&, const Names&) -> com::Variant {
                throw com::ComError(com::E_FAIL, "unreadable");
            });
        else if (fake.properties[index - 1].first == u"Number of Pages")
            item->Set(u"Value", com::Variant(fake.pages));
        else
            item->Set(u"Value", value);
        return AsVariant(item);
    });

    auto shapes = MakeFake("Shapes", log);
    // Each AddTextbox returns a new shape whose fill and line start visible.
    shapes->On(u"AddTextbox", [this](Args&, const Names&) {
        auto shape = MakeFake("Shape", log);
        auto fill = MakeFake("Fill", log);
        auto line = MakeFake("Line", log);
        fill->Set(u"Visible", com::Variant(1));
        line->Set(u"Visible", com::Variant(1));
        shape->Set(u"Fill", AsVariant(fill));
        shape->Set(u"Line", AsVariant(line));
        shape->On(u"Select", [](Args&, const Names&) { return com::Variant(); });
        return AsVariant(shape);
    });

    // The structure collections, empty: the whole run is tested with the real Word host.
    for (const char16_t* name : {u"TablesOfContents", u"Hyperlinks", u"Bookmarks", u"Comments", u"Revisions",
                                 u"Footnotes", u"Endnotes", u"FormFields"}) {
        auto collection = MakeFake("Collection", log);
        // A Count of 0 makes any loop over these collections do nothing.
        collection->Set(u"Count", com::Variant(0));
        this->document->Set(name, AsVariant(collection));
    }
    options->Set(u"CommentsColor", com::Variant(-1));

    // Shared by UndoClear and Undo. Starting at 0, Undo answers false until UndoClear sets 5.
    // After that, Undo answers true five times (5>0 … 1>0), then false.
    auto undoLeft = std::make_shared<int>(0);
    this->document->Set(u"Path", com::Variant(fake.folder))
        .Set(u"Name", com::Variant(fake.name))
        .Set(u"Saved", com::Variant::Bool(true))
        .Set(u"ProtectionType", com::Variant(-1))
        .Set(u"TrackRevisions", com::Variant(0))
        .Set(u"PrintPostScriptOverText", com::Variant(1))
        .Set(u"BuiltInDocumentProperties", AsVariant(properties))
        .Set(u"Shapes", AsVariant(shapes))
        .On(u"Close", nothing)
        .On(u"Activate", nothing)
        .On(u"Select", nothing)
        .On(u"Unprotect", nothing)
        .On(u"UndoClear", [undoLeft](Args&, const Names&) {
            *undoLeft = 5;
            return com::Variant();
        })
        .On(u"Undo", [undoLeft](Args&, const Names&) {
            return com::Variant::Bool((*undoLeft)-- > 0);
        })
        .On(u"PrintOut", [this](Args& args, const Names& names) {
            // Only named arguments are recorded. Names from earlier calls stay in printed unless a
            // later call overwrites them.
            const size_t positional = args.size() - names.size();
            for (size_t i = 0; i < names.size(); ++i)
                printed[names[i]] = args[positional + i];
            return com::Variant();
        });

    selection->Set(u"Start", com::Variant(10))
        .Set(u"End", com::Variant(12))
        .Set(u"Font", AsVariant(font))
        .On(u"EndKey", nothing)
        .On(u"MoveRight", nothing)
        .On(u"MoveLeft", nothing)
        .On(u"GoTo", nothing)
        .On(u"WholeStory", nothing)
        .On(u"Cut", nothing)
        .On(u"TypeText", [this](Args& args, const Names&) {
            // Successive TypeText calls append, so typed holds all text in order.
            typed += args.at(0).ToString();
            return com::Variant();
        })
        .On(u"Information", [this](Args& args, const Names&) {
            // Adjusted page number and section of the page GoTo went to: the page itself, 1.
            return com::Variant(args.at(0).ToI4() == 2 ? 1 : 7);
        });
}

void FakeWord::MakeActive() {
    // Replaces the failing handler; the lambda keeps this, so the FakeWord must outlive any call
    // to ActiveDocument.
    application->On(u"ActiveDocument", [this](std::vector<com::Variant>&, const std::vector<std::u16string>&) {
        return AsVariant(document);
    });
}

bool FakeWord::Logged(std::string_view entry) const {
    // Matches whole entries only. Puts are logged as "Member=value", so a bare "Object.Member"
    // finds method calls alone.
    return std::find(log->begin(), log->end(), entry) != log->end();
}

} // namespace corvane::converters::testing
