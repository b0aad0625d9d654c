#include "shared/xml/XmlWriter.h"

#include "platform/text/Utf16.h"

#include <algorithm>
#include <expat.h>
#include <unordered_map>
#include <vector>

namespace corvane::xml {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Deeper levels are written with this indentation, so that absurd nesting cannot make the text
// grow with the square of the depth.
constexpr size_t kMaxIndent = 32;

bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isAsciiNameStart(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isAsciiNameChar(char32_t c) {
    return isAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Which characters beyond ASCII may stand in a name is decided by the parser that reads the text
// back, so the parser is asked (once per character and writing).
class NameChecker {
public:
    bool allowed(char32_t c, bool first) {
        if (c < 0x80) return first ? isAsciiNameStart(c) : isAsciiNameChar(c);
        uint64_t key = (uint64_t{c} << 1) | (first ? 1 : 0);
        auto it = known_.find(key);
        if (it != known_.end()) return it->second;
        std::string probe = first ? "<" : "<a";
        platform::appendUtf8(probe, c);
        probe += "/>";
        bool ok = false;
        if (XML_Parser parser = XML_ParserCreate("UTF-8")) {
            ok = XML_Parse(parser, probe.data(), static_cast<int>(probe.size()), XML_TRUE) ==
                 XML_STATUS_OK;
            XML_ParserFree(parser);
        }
        known_.emplace(key, ok);
        return ok;
    }

private:
    std::unordered_map<uint64_t, bool> known_;
};

class Writer {
public:
    std::string write(const XmlNode& root);

private:
    std::string name(const std::string& raw);
    void text(std::string_view raw, bool inAttribute);
    void indent(size_t depth);
    void startElement(const XmlNode& node, const std::string& elementName);

    std::string out_;
    NameChecker names_;
};

std::string Writer::name(const std::string& raw) {
    std::string result;
    size_t i = 0;
    while (i < raw.size()) {
        char32_t c = platform::decodeUtf8(raw, i);
        bool first = result.empty();
        if (names_.allowed(c, first)) {
            platform::appendUtf8(result, c);
        } else if (first && names_.allowed(c, false)) {
            result += '_'; // a digit, "-" or "." may follow the first character but not be it
            platform::appendUtf8(result, c);
        } else {
            result += '_';
        }
    }
    return result.empty() ? "_" : result;
}

void Writer::text(std::string_view raw, bool inAttribute) {
    size_t i = 0;
    while (i < raw.size()) {
        char32_t c = platform::decodeUtf8(raw, i);
        switch (c) {
        case '&':
            out_ += "&amp;";
            continue;
        case '<':
            out_ += "&lt;";
            continue;
        case '>':
            out_ += "&gt;";
            continue;
        case '\r':
            out_ += "&#13;";
            continue; // a raw CR would be read back as a line feed
        }
        if (inAttribute) {
            // Attribute values are normalised on reading: white space other than the blank must
            // travel as references.
            switch (c) {
            case '"':
                out_ += "&quot;";
                continue;
            case '\t':
                out_ += "&#9;";
                continue;
            case '\n':
                out_ += "&#10;";
                continue;
            }
        }
        if (!isXmlChar(c)) c = kReplacement;
        platform::appendUtf8(out_, c);
    }
}

void Writer::indent(size_t depth) {
    out_ += '\n';
    out_.append(depth < kMaxIndent ? depth : kMaxIndent, '\t');
}

void Writer::startElement(const XmlNode& node, const std::string& elementName) {
    out_ += '<';
    out_ += elementName;
    struct Attribute {
        std::string name;
        const std::string* value;
        bool repaired;
    };
    std::vector<Attribute> attributes;
    bool anyRepaired = false;
    for (const auto& [rawName, value] : node.GetAttributes()) {
        std::string written = name(rawName);
        if (written == "xmlns") written = "_xmlns"; // would be read as a namespace declaration
        bool repaired = written != rawName;
        anyRepaired = anyRepaired || repaired;
        attributes.push_back({std::move(written), &value, repaired});
    }
    // The map keeps names unique and in order; names changed by the repair of invalid characters
    // may break both. Then the written names are ordered again, and of names that clash an
    // unchanged one wins over repaired ones, and among those the first.
    if (anyRepaired) {
        XmlNameLess less;
        std::stable_sort(attributes.begin(), attributes.end(),
                         [&](const Attribute& a, const Attribute& b) {
                             if (less(a.name, b.name)) return true;
                             if (less(b.name, a.name)) return false;
                             return !a.repaired && b.repaired;
                         });
    }
    const std::string* previous = nullptr;
    for (const Attribute& a : attributes) {
        if (previous && XmlNamesEqual(*previous, a.name)) continue;
        previous = &a.name;
        out_ += ' ';
        out_ += a.name;
        out_ += "=\"";
        text(*a.value, true);
        out_ += '"';
    }
}

std::string Writer::write(const XmlNode& root) {
    struct Frame {
        const XmlNode* node;
        std::string name;
        size_t nextChild;
    };
    out_ = "<?xml version =\"1.0\" encoding=\"UTF-8\"?>";
    std::vector<Frame> stack;
    const XmlNode* entering = &root;
    while (entering || !stack.empty()) {
        if (entering) {
            const XmlNode& node = *entering;
            entering = nullptr;
            std::string elementName = name(node.GetName());
            indent(stack.size());
            startElement(node, elementName);
            if (!node.Children().empty()) {
                out_ += '>';
                stack.push_back({&node, std::move(elementName), 0});
                continue;
            }
            if (node.GetText().empty()) {
                out_ += "/>";
            } else {
                out_ += '>';
                text(node.GetText(), false);
                out_ += "</" + elementName + '>';
            }
            continue;
        }
        Frame& top = stack.back();
        if (top.nextChild < top.node->Children().size()) {
            entering = top.node->Children()[top.nextChild++].get();
            continue;
        }
        // The text follows the last child without a line break, which would become part of it.
        if (top.node->GetText().empty())
            indent(stack.size() - 1);
        else
            text(top.node->GetText(), false);
        out_ += "</" + top.name + '>';
        stack.pop_back();
    }
    out_ += '\n';
    return std::move(out_);
}

} // namespace

std::string WriteDocument(const XmlNode& root) {
    return Writer().write(root);
}

} // namespace corvane::xml
