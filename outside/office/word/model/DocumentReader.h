#pragma once
// Builds a WordDocument from the parts of a WordprocessingML package.

#include "outside/office/word/model/PackageAccess.h"
#include "outside/office/word/model/WordDocument.h"

namespace corvane::office::word {

// Reads the main document part and what it refers to. Throws xml::XmlError for malformed parts
// and std::runtime_error for a package that is not a Word document or breaks a limit.
void readDocument(const PackageAccess& package, WordDocument& doc);

} // namespace corvane::office::word
