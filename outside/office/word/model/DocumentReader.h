#pragma once
// Builds a WordDocument from the parts of a WordprocessingML package.

#include "outside/office/package/Package.h"
#include "outside/office/word/model/WordDocument.h"

namespace corvane::office::word {

// Reads the main document part and what it refers to, and the package's properties. Throws
// PackageError (Damaged) for parts that do not read and for a main part that is no Word document.
void readDocument(const Package& package, WordDocument& doc);

} // namespace corvane::office::word
