/*
 * Turns a Word error number into the raised error. The number goes to officeError as a 16-bit
 * code, and the text chosen for it, with any caller's detail, goes with it to raiseOfficeError.
 */
#include "outside/office/word/automation/WordErrors.h"

namespace corvane::office::word {
namespace {

// Numbers outside the table fall back to the generic command-failed text, so every number gets a
// message.
const char* textOf(int number) {
    switch (number) {
    case kErrNoDocument: return "This command is not available because no document is open.";
    case kErrBadParameter: return "Bad parameter";
    case kErrValueOutOfRange: return "Value out of range";
    case kErrLocked:
        return "This method or property is not available because the document is locked for "
               "editing.";
    case kErrCommandFailed: return "Command failed";
    case kErrFileNotFound: return "This file could not be found.";
    case kErrWrongPassword: return "The password is incorrect. Word cannot open the document.";
    case kErrPrinter: return "There is a printer error.";
    case kErrProtectionPassword: return "The password is incorrect.";
    case kErrCorrupt: return "The file appears to be corrupted.";
    case kErrDeleted: return "Object has been deleted.";
    case kErrNoSuchMember: return "The requested member of the collection does not exist.";
    default: return "Command failed";
    }
}

} // namespace

void RaiseWordError(int number) {
    // All the listed numbers fit in uint16_t unchanged.
    raiseOfficeError(officeError(static_cast<uint16_t>(number)), textOf(number));
}

void RaiseWordError(int number, const std::string& detail) {
    // Example: number 5174 with detail "a.docx" gives "This file could not be found. (a.docx)".
    raiseOfficeError(officeError(static_cast<uint16_t>(number)),
                     std::string(textOf(number)) + " (" + detail + ")");
}

} // namespace corvane::office::word
