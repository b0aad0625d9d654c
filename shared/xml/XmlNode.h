#pragma once
// One element of the in-memory XML tree. Names compare without regard to letter case; text is
// UTF-8. A node owns its children; attaching a node points it and its whole subtree at the
// attaching node's document.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class XmlDocument;

// Orders attribute names ignoring letter case, so that two names differing only in case are one
// attribute; among names that differ otherwise the order is by code unit.
struct XmlNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Whether two element or attribute names are equal ignoring letter case.
bool XmlNamesEqual(std::string_view a, std::string_view b);

class XmlNode {
public:
    using Attributes = std::map<std::string, std::string, XmlNameLess>;

    explicit XmlNode(std::string name = {});
    virtual ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    XmlNode* FindChild(std::string_view name) const;
    XmlNode* FindOrAddChild(std::string_view name);
    XmlNode* FindPath(std::string_view path);
    XmlNode* FindOrAddPath(std::string_view path);

    std::string GetAttribute(std::string_view name) const;
    int GetAttributeInt(std::string_view name, int defaultValue) const;
    uint32_t GetAttributeColor(std::string_view name, uint32_t defaultValue) const;
    void SetAttribute(std::string_view name, std::string_view value);
    bool HasAttribute(std::string_view name) const;

    void SetText(std::string_view text);
    const std::string& GetText() const { return text_; }

    const std::string& GetName() const { return name_; }
    void SetName(std::string_view name);

    // Appends `node` (taking ownership) and points its subtree at this node's document.
    XmlNode* AddChild(std::unique_ptr<XmlNode> node);
    // Destroys `node` when it is a child (true); false otherwise. The document is marked
    // modified either way.
    bool RemoveChild(XmlNode* node);
    // Detaches `node` from this node and hands it to the caller; none when it is not a child.
    std::unique_ptr<XmlNode> DetachChild(XmlNode* node);
    void RemoveAllChildren();

    const std::vector<std::unique_ptr<XmlNode>>& Children() const { return children_; }
    const Attributes& GetAttributes() const { return attributes_; }
    XmlNode* GetParent() const { return parent_; }
    XmlDocument* GetDocument() const { return document_; }

private:
    friend class XmlDocument;
    void SetDocumentRecursive(XmlDocument* document);
    void MarkModified();

    std::vector<std::unique_ptr<XmlNode>> children_;
    std::string name_;
    std::string text_;
    XmlDocument* document_ = nullptr;
    XmlNode* parent_ = nullptr;
    Attributes attributes_;
};

// A deep copy of `node`: its name, attributes, text and every descendant, attached to no document.
std::unique_ptr<XmlNode> CopyXmlTree(const XmlNode& node);

// Normalises a path: backslashes become slashes, runs of slashes collapse, and leading and
// trailing slashes go. Returns the components.
std::vector<std::string_view> SplitXmlPath(std::string_view path);

} // namespace corvane
