#pragma once
// Document.PrintOut's arguments read into the pages to print.

#include "outside/office/word/automation/PrintRequest.h"
#include "outside/office/word/automation/WordSession.h"
#include "platform/com/Dispatch.h"

namespace corvane::office::word {

// WdPrintOutRange.
inline constexpr int32_t kPrintAllDocument = 0;
inline constexpr int32_t kPrintSelection = 1;
inline constexpr int32_t kPrintCurrentPage = 2;
inline constexpr int32_t kPrintFromTo = 3;
inline constexpr int32_t kPrintRangeOfPages = 4;
// WdPrintOutPages.
inline constexpr int32_t kPrintAllPages = 0;
inline constexpr int32_t kPrintOddPagesOnly = 1;
inline constexpr int32_t kPrintEvenPagesOnly = 2;

// The parameter names of PrintOut, in order.
extern const std::vector<std::u16string_view> kPrintOutParameters;

// Reads the arguments (positions as in kPrintOutParameters). Throws Word's errors for what the
// host cannot print (a selection, comments, to a file, manual duplex) and for bad page lists.
PrintRequest readPrintOut(OpenDocument& doc, const com::DispatchArgs& args,
                          const WordOptions& options);

// The 0-based pages a page list names ("1,3-5", "p2s1-p4s2,s3", any order, repeats kept).
std::vector<int> pagesOfList(OpenDocument& doc, std::u16string_view list);

} // namespace corvane::office::word
