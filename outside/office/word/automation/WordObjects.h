#pragma once
// Word's automation objects: Application, Documents, Document, Range, Selection and the
// collections the converters walk. Each answers by name through IDispatch, with Word's member
// names, named arguments, constants, return values and errors; unknown names give
// DISP_E_UNKNOWNNAME. The objects are views over WordSession and OpenDocument.

#include <functional>
#include <memory>
#include <span>

#include "outside/office/common/AutomationObject.h"
#include "outside/office/word/automation/WordSession.h"

namespace corvane::office::word {

using DocumentRef = std::shared_ptr<OpenDocument>;

// How the host opens a file: the document (or an exception with Word's error); `password` is
// the password to open, empty when none was given.
using DocumentLoader =
    std::function<std::shared_ptr<OpenDocument>(const std::filesystem::path& file,
                                                const std::u16string& password)>;

class WordApplication : public com::DispatchObject<WordApplication, com::IDispatch> {
public:
    WordApplication(DocumentLoader loader, DocumentPrinter printer,
                    std::function<bool(const std::u16string&)> printerExists);
    ~WordApplication() override;
    static std::span<const com::DispatchMember<WordApplication>> Members();

    const std::shared_ptr<WordSession>& session() const { return session_; }
    // Adds a document already read (tests and hosts that read documents themselves).
    com::ComPtr<WordDocumentObject> AddDocument(DocumentRef document);
    com::ComPtr<WordDocumentObject> OpenFile(const std::filesystem::path& file,
                                             const std::u16string& password, bool readOnly);

private:
    std::shared_ptr<WordSession> session_;
    DocumentLoader loader_;
    std::function<bool(const std::u16string&)> printerExists_;
};

OFFICE_OBJECT(DocumentsObject)
    explicit DocumentsObject(com::ComPtr<WordApplication> app) : app_(std::move(app)) {}

private:
    com::ComPtr<WordApplication> app_;
};

OFFICE_OBJECT(OptionsObject)
    explicit OptionsObject(std::shared_ptr<WordSession> session) : session_(std::move(session)) {}

private:
    std::shared_ptr<WordSession> session_;
};

// The active window, its pane and their view (SeekView: the main text, or the header or footer
// of the page the selection is on).
OFFICE_OBJECT(WindowObject)
    explicit WindowObject(std::shared_ptr<WordSession> session) : session_(std::move(session)) {}

private:
    std::shared_ptr<WordSession> session_;
};

OFFICE_OBJECT(PaneObject)
    explicit PaneObject(std::shared_ptr<WordSession> session) : session_(std::move(session)) {}

private:
    std::shared_ptr<WordSession> session_;
};

OFFICE_OBJECT(ViewObject)
    explicit ViewObject(std::shared_ptr<WordSession> session) : session_(std::move(session)) {}

private:
    std::shared_ptr<WordSession> session_;
};

class WordDocumentObject : public com::DispatchObject<WordDocumentObject, com::IDispatch> {
public:
    WordDocumentObject(DocumentRef document, std::weak_ptr<WordSession> session);
    static std::span<const com::DispatchMember<WordDocumentObject>> Members();
    const DocumentRef& document() const { return document_; }
    // Closes the document: it leaves the application's list; its objects answer with an error.
    void Close();

private:
    DocumentRef document_;
    std::weak_ptr<WordSession> session_;
};

OFFICE_OBJECT(RangeObject)
    RangeObject(DocumentRef document, TextSpan span) : doc_(std::move(document)), span_(span) {}

private:
    DocumentRef doc_;
    TextSpan span_;
};

OFFICE_OBJECT(SelectionObject)
    explicit SelectionObject(std::shared_ptr<WordSession> session) : session_(std::move(session)) {}

private:
    std::shared_ptr<WordSession> session_;
};

OFFICE_OBJECT(FontObject)
    FontObject(DocumentRef document, TextSpan span) : doc_(std::move(document)), span_(span) {}

private:
    DocumentRef doc_;
    TextSpan span_;
};

OFFICE_OBJECT(StyleObject)
    StyleObject(std::u16string name, int32_t type) : name_(std::move(name)), type_(type) {}

private:
    std::u16string name_;
    int32_t type_;
};

// The collections of a document and their items (DocumentCollections.cpp).
enum class CollectionKind : uint8_t {
    Hyperlinks, Bookmarks, TablesOfContents, Comments, Revisions, Footnotes, Endnotes,
    FormFields, Shapes
};

OFFICE_OBJECT(CollectionObject)
    CollectionObject(DocumentRef document, CollectionKind kind) : doc_(std::move(document)), kind_(kind) {}
    // Only the members of this kind of collection have names.
    com::HRESULT GetIDsOfNames(std::u16string_view name, com::DISPID* id) override;

private:
    DocumentRef doc_;
    CollectionKind kind_;
};

OFFICE_OBJECT(ItemObject)
    // Item `index` (0-based) of a collection; the item is looked up again on every call, so an
    // item that an edit or an undo removed answers with Word's error.
    ItemObject(DocumentRef document, CollectionKind kind, uint32_t index)
        : doc_(std::move(document)), kind_(kind), index_(index) {}
    com::HRESULT GetIDsOfNames(std::u16string_view name, com::DISPID* id) override;

private:
    DocumentRef doc_;
    CollectionKind kind_;
    uint32_t index_;
};

// The parts of a form field, a shape and a drop-down's entries.
OFFICE_OBJECT(PartObject)
    enum class Part : uint8_t { CheckBox, DropDown, TextInput, ListEntries, ListEntry, Fill, Line, TextFrame };
    PartObject(DocumentRef document, Part part, uint32_t index, uint32_t entry = 0)
        : doc_(std::move(document)), part_(part), index_(index), entry_(entry) {}
    com::HRESULT GetIDsOfNames(std::u16string_view name, com::DISPID* id) override;

private:
    DocumentRef doc_;
    Part part_;
    uint32_t index_;
    uint32_t entry_;
};

// Wraps an object as the VT_DISPATCH Variant a member returns.
template <class T> com::Variant DispatchOf(T* object) {
    return com::Variant(com::ComPtr<com::IDispatch>(object));
}

} // namespace corvane::office::word
