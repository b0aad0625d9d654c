/*
 * Reads profile values below the view's PDF element, addressed by key paths whose last part names
 * an attribute and whose earlier parts name nested elements. Missing elements are added on the
 * way, so every lookup returns a value and leaves those elements in the document.
 */
#include "corvane-conv/ProfileView.h"

#include "corvane-conv/MetaValues.h"
#include "shared/xml/XmlNode.h"

namespace corvane::conv {

XmlNode& CProfileView::Owner(std::string_view keyPath, std::string_view& attribute) {
    const auto parts = SplitXmlPath(keyPath);
    XmlNode* node = &pdf_;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        node = node->FindOrAddChild(parts[i]);
    // An empty path names no attribute and leaves the node at the view's own element.
    attribute = parts.empty() ? std::string_view() : parts.back();
    return *node;
}

int CProfileView::GetInt(std::string_view keyPath, int defaultValue) {
    std::string_view attribute;
    return ReadInt(Owner(keyPath, attribute), attribute, defaultValue);
}

double CProfileView::GetReal(std::string_view keyPath) {
    std::string_view attribute;
    return ReadReal(Owner(keyPath, attribute), attribute);
}

uint32_t CProfileView::GetColor(std::string_view keyPath) {
    std::string_view attribute;
    return ReadColor(Owner(keyPath, attribute), attribute);
}

std::u16string CProfileView::GetEscaped(std::string_view keyPath) {
    std::string_view attribute;
    return ReadEscaped(Owner(keyPath, attribute), attribute);
}

XmlNode& CProfileView::GetElement(std::string_view path) {
    return *pdf_.FindOrAddPath(path);
}

} // namespace corvane::conv
