#include "shared/xml/XmlDocument.h"

#include "platform/paths/Paths.h"
#include "platform/paths/ReplaceFile.h"
#include "shared/xml/XmlFile.h"
#include "shared/xml/XmlWriter.h"
#include "shared/xml/ZipXml.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <new>

namespace corvane {

namespace {

// Documents, plain or extracted from an archive, larger than this are refused: no settings file,
// text file or meta-job comes near it, and it bounds what a hostile archive can make us hold.
constexpr size_t kMaxDocumentSize = size_t{256} * 1024 * 1024;
// Expat takes lengths as int; larger buffers are fed in pieces of this size.
constexpr size_t kParseChunk = size_t{16} * 1024 * 1024;

const char* const kNoMemory = "Not enough memory";

std::string_view localName(const XML_Char* qualified) {
    std::string_view name(qualified);
    size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool isNamespaceDeclaration(const XML_Char* qualified) {
    return std::strcmp(qualified, "xmlns") == 0 || std::strncmp(qualified, "xmlns:", 6) == 0;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Windows-1252, which expat does not know: Latin-1 but for the printable characters at 0x80 to
// 0x9F. Its five unassigned bytes map to the control characters of the same number.
int XMLCALL windows1252(void*, const XML_Char* name, XML_Encoding* info) {
    static constexpr int kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string lower;
    for (const XML_Char* p = name; *p; ++p)
        lower += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p);
    if (lower != "windows-1252" && lower != "cp1252" && lower != "x-cp1252")
        return XML_STATUS_ERROR;
    for (int i = 0; i < 256; ++i)
        info->map[i] = (i >= 0x80 && i < 0xA0) ? kHigh[i - 0x80] : i;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Builds a tree from the parser's events. Nodes are built detached from any document; the caller
// attaches the finished tree.
class TreeBuilder {
public:
    explicit TreeBuilder(XML_Parser parser) : parser_(parser) {
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &TreeBuilder::onStart, &TreeBuilder::onEnd);
        XML_SetCharacterDataHandler(parser, &TreeBuilder::onText);
        XML_SetXmlDeclHandler(parser, &TreeBuilder::onDeclaration);
        XML_SetUnknownEncodingHandler(parser, &windows1252, nullptr);
    }

    std::unique_ptr<XmlNode> root;
    std::string encoding;
    // Set when a handler failed (out of memory); the parse was stopped.
    std::string failure;

private:
    // Every handler runs inside the C parser: nothing may propagate out of it.
    template <typename F> void guarded(F&& f) {
        if (!failure.empty()) return;
        try {
            f();
        } catch (const std::bad_alloc&) {
            failure = kNoMemory;
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!failure.empty()) XML_StopParser(parser_, XML_FALSE);
    }

    // Character data arrives in pieces (around references, at buffer ends); the pieces of one
    // run between tags are joined, and a run that is not all white space becomes the text.
    void flushText() {
        if (current_ && !isBlank(text_)) current_->SetText(text_);
        text_.clear();
    }

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->guarded([&] {
            b->flushText();
            auto node = std::make_unique<XmlNode>(std::string(localName(name)));
            for (const XML_Char** a = attributes; a[0]; a += 2)
                if (!isNamespaceDeclaration(a[0])) node->SetAttribute(localName(a[0]), a[1]);
            if (b->current_) {
                b->current_ = b->current_->AddChild(std::move(node));
            } else {
                b->root = std::move(node);
                b->current_ = b->root.get();
            }
        });
    }

    static void XMLCALL onEnd(void* self, const XML_Char*) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->guarded([&] {
            b->flushText();
            if (b->current_) b->current_ = b->current_->GetParent();
        });
    }

    static void XMLCALL onText(void* self, const XML_Char* text, int length) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->guarded([&] {
            if (b->current_) b->text_.append(text, static_cast<size_t>(length));
        });
    }

    static void XMLCALL onDeclaration(void* self, const XML_Char*, const XML_Char* encoding, int) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->guarded([&] { b->encoding = encoding ? encoding : ""; });
    }

    XML_Parser parser_;
    XmlNode* current_ = nullptr;
    std::string text_;
};

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

std::string MakeErrorText(std::string_view message, uint32_t code) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "\nError code 0x%08X", code);
    return std::string(message) + suffix;
}

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() = default;

void XmlDocument::ClearRoot() {
    root_.reset();
}

void XmlDocument::Load(const std::string& path) {
    ClearRoot();
    std::string content;
    std::string error;
    if (!xml::ReadWholeFile(platform::nativePath(path), kMaxDocumentSize, content, error)) {
        errorText_ = error;
        errorLine_ = errorColumn_ = -1;
        encoding_.clear();
        modified_ = false;
        return;
    }
    LoadFromMemory(content.data(), content.size(), {});
    path_ = path;
}

void XmlDocument::LoadFromMemory(const void* bytes, size_t length, const std::string& password) {
    errorText_.clear();
    errorLine_ = errorColumn_ = -1;
    encoding_.clear();
    ClearRoot();
    // The tree now is what was read; nothing is changed yet.
    modified_ = false;
    if (!bytes || length == 0) return;
    if (length > kMaxDocumentSize) {
        errorText_ = "The document is larger than " +
                     std::to_string(kMaxDocumentSize / (1024 * 1024)) + " MiB";
        return;
    }
    try {
        xml::ZipExtraction zip =
            xml::ExtractFirstTopLevelFile(bytes, length, password, kMaxDocumentSize);
        if (zip.outcome == xml::ZipExtraction::Outcome::Failed) {
            errorText_ = zip.error;
            return;
        }
        const char* data = static_cast<const char*>(bytes);
        if (zip.outcome == xml::ZipExtraction::Outcome::Extracted && zip.bytes.size() > 1) {
            data = zip.bytes.data();
            length = zip.bytes.size();
        }

        std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
        if (!parser) {
            errorText_ = std::strerror(ENOMEM);
            return;
        }
        TreeBuilder builder(parser.get());
        XML_Status status = XML_STATUS_OK;
        for (size_t done = 0; status == XML_STATUS_OK && done < length;) {
            size_t piece = std::min(kParseChunk, length - done);
            bool last = done + piece == length;
            status = XML_Parse(parser.get(), data + done, static_cast<int>(piece),
                               last ? XML_TRUE : XML_FALSE);
            done += piece;
        }
        if (status != XML_STATUS_OK) {
            if (!builder.failure.empty()) {
                errorText_ = builder.failure;
            } else {
                errorText_ = XML_ErrorString(XML_GetErrorCode(parser.get()));
                XML_Size line = XML_GetCurrentLineNumber(parser.get());
                XML_Size column = XML_GetCurrentColumnNumber(parser.get());
                // Expat counts columns from 0; people, editors and other parsers from 1.
                errorLine_ = line > INT_MAX ? INT_MAX : static_cast<int>(line);
                errorColumn_ = column >= INT_MAX ? INT_MAX : static_cast<int>(column) + 1;
            }
            return;
        }
        encoding_ = std::move(builder.encoding);
        root_ = std::move(builder.root);
        if (root_) root_->SetDocumentRecursive(this);
    } catch (const std::bad_alloc&) {
        ClearRoot();
        errorText_ = kNoMemory;
    }
}

bool XmlDocument::Save(const std::string& path) {
    if (!root_) return false;
    std::string text;
    try {
        text = ToText();
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::string error;
    if (!platform::ReplaceFileAtomically(platform::nativePath(path), text, error)) return false;
    modified_ = false;
    return true;
}

std::string XmlDocument::ToText() const {
    return root_ ? xml::WriteDocument(*root_) : std::string();
}

// Splits a value path into the path of its element and the attribute name; false when the path
// names nothing. Throws when the document has no root.
bool XmlDocument::SplitValuePath(std::string_view path, std::string_view& element,
                                 std::string_view& attribute) const {
    if (!root_) throw XmlLogicError(MakeErrorText("Can\xE2\x80\x99t get root node", 0x9));
    std::vector<std::string_view> parts = SplitXmlPath(path);
    if (parts.empty()) return false;
    attribute = parts.back();
    element = path.substr(0, static_cast<size_t>(attribute.data() - path.data()));
    return true;
}

std::string XmlDocument::GetValue(std::string_view path) const {
    std::string_view element, attribute;
    if (!SplitValuePath(path, element, attribute)) return {};
    XmlNode* node = root_->FindPath(element);
    return node ? node->GetAttribute(attribute) : std::string();
}

void XmlDocument::SetValue(std::string_view path, std::string_view value) {
    std::string_view element, attribute;
    if (!SplitValuePath(path, element, attribute)) return; // an empty path names no attribute
    root_->FindOrAddPath(element)->SetAttribute(attribute, value);
}

XmlNode* XmlDocument::SetRoot(std::unique_ptr<XmlNode> root) {
    root_ = std::move(root);
    if (root_) {
        root_->parent_ = nullptr;
        root_->SetDocumentRecursive(this);
    }
    modified_ = true;
    return root_.get();
}

std::unique_ptr<XmlNode> XmlDocument::DetachRoot() {
    if (root_) {
        root_->SetDocumentRecursive(nullptr);
        modified_ = true;
    }
    return std::move(root_);
}

} // namespace corvane
