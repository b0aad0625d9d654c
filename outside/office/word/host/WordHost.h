#pragma once
// The Word host as a whole: an Application that opens files by their content (a password to
// open when they have one), lays them out and prints to the virtual printers installed.

#include <filesystem>
#include <memory>
#include <string>

#include "outside/office/word/automation/WordObjects.h"

namespace corvane::office::word {

// Reads a Word file: an OOXML package under any name, encrypted with `password`, or a legacy
// binary file converted first. Throws Word's errors (0x800A1520 for a wrong or missing
// password, the file errors for files that are missing, damaged or of another kind).
std::shared_ptr<OpenDocument> loadWordDocument(const std::filesystem::path& file,
                                               const std::u16string& password);

com::ComPtr<WordApplication> createWordApplication();

} // namespace corvane::office::word
