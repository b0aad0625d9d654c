#pragma once
// Printing a Word document: the pages PrintOut chose, drawn in the order asked (copies,
// collation and reverse order honoured), into one job of the printer named by ActivePrinter.

#include <string>

#include "outside/office/word/automation/PrintRequest.h"
#include "outside/office/word/automation/WordSession.h"

namespace corvane::office::word {

// Throws Word's printer error for a printer that is not installed.
void printDocument(OpenDocument& document, const PrintRequest& request, const std::u16string& printer);

// Whether a printer of that name is installed (ActivePrinter accepts no other).
bool printerInstalled(const std::u16string& name);

} // namespace corvane::office::word
