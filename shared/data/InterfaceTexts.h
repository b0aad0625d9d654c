#pragma once
// The product's user-visible texts: the document "interface.xml", read from the localisation
// archive or, when that cannot be read, from a plain "interface.xml" beside the archive's path.
// Texts are looked up by value path ("MainSettings\Application\Caption") or element path.

#include "shared/xml/XmlDocument.h"

#include <memory>
#include <string>
#include <string_view>

namespace corvane {

class InterfaceTexts {
public:
    // Loads the texts for the localisation archive at `archivePath` (a system path). Without a
    // readable text document the object holds none and every lookup gives an empty string.
    explicit InterfaceTexts(const std::string& archivePath);

    // The text at a value path; empty when it or the document is missing.
    std::string Lookup(std::string_view path) const;
    // The element at an element path below the root; none when it or the document is missing.
    XmlNode* Find(std::string_view path) const;
    // The document, or none.
    const XmlDocument* Document() const { return document_.get(); }

private:
    std::unique_ptr<XmlDocument> document_;
};

} // namespace corvane
