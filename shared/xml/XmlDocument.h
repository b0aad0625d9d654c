#pragma once
// The XML document: a tree of XmlNode filled by an event-driven parser (expat) and written back
// by an event-driven writer. Documents stored as zip archives are opened transparently.

#include "shared/xml/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

// Structural failures: a message, a line feed and "Error code 0x" with eight hexadecimal digits.
class XmlLogicError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Builds the text of a structural failure: `message` + "\n" + "Error code 0x%08X".
std::string MakeErrorText(std::string_view message, uint32_t code);

class XmlDocument {
public:
    XmlDocument();
    virtual ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Loads a file (plain or zipped). Never throws: a missing, empty, unreadable or unparsable
    // file leaves the document without a root.
    void Load(const std::string& path);
    // Parses a buffer (plain or zipped; `password` opens encrypted zip entries).
    void LoadFromMemory(const void* bytes, size_t length, const std::string& password = {});
    // Writes the document as UTF-8; false when there is nothing to write or the file cannot be
    // created. Clears the modified flag on success.
    bool Save(const std::string& path);
    std::string ToText() const;

    // Value paths: element names below the root, the last component an attribute.
    // Both throw XmlLogicError ("Can’t get root node", code 9) when there is no root.
    std::string GetValue(std::string_view path) const;
    void SetValue(std::string_view path, std::string_view value);

    XmlNode* GetRoot() const { return root_.get(); }
    // Replaces the root (destroying the old one) and points the new tree at this document.
    XmlNode* SetRoot(std::unique_ptr<XmlNode> root);
    // Hands the root to the caller; the document is left without one.
    std::unique_ptr<XmlNode> DetachRoot();

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    const std::string& GetErrorText() const { return errorText_; }
    int GetErrorLine() const { return errorLine_; }
    int GetErrorColumn() const { return errorColumn_; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetEncoding() const { return encoding_; }

private:
    friend class XmlNode;
    void ClearRoot();
    bool SplitValuePath(std::string_view path, std::string_view& element,
                        std::string_view& attribute) const;

    bool modified_ = false;
    std::string errorText_;
    std::string path_;
    std::string encoding_;
    std::unique_ptr<XmlNode> root_;
    int errorLine_ = -1;
    int errorColumn_ = -1;
};

} // namespace corvane
