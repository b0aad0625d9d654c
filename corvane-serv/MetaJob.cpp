/*
 * Converts a meta-job's UTF-16 text to UTF-8, parses it, and returns the Path attribute of the
 * root's PDF child, or an empty string when the root or that child is missing.
 */
#include "corvane-serv/MetaJob.h"

#include "platform/text/Utf16.h"
#include "shared/xml/XmlDocument.h"

namespace corvane::serv {

std::string OutputPathOf(const std::u16string& metaJob) {
    XmlDocument document;
    const std::string text = platform::toUtf8(metaJob);
    document.LoadFromMemory(text.data(), text.size());
    XmlNode* root = document.GetRoot();
    XmlNode* pdf = root ? root->FindChild("PDF") : nullptr;
    return pdf ? pdf->GetAttribute("Path") : std::string();
}

} // namespace corvane::serv
