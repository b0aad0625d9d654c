/*
 * Holds the fixed three-row table of file kinds and answers lookups into it, either by kind number
 * or by a path's extension. Each lookup is a linear scan that returns the first matching row or
 * null.
 */
#include "corvane-shell/KindTable.h"

#include <cctype>
#include <filesystem>

namespace corvane::shellext {

namespace {

const KindRow kRows[] = {
    {2, ".ppt", "PowerPoint", "MainSettings\\ContextMenu\\PowerPoint\\Caption",
     "MainSettings\\ContextMenu\\PowerPoint\\Help", "Convert to PDF file",
     "Converts the presentation into a PDF file", 203, "/powerpoint"},
    {0, ".doc", "Word", "MainSettings\\ContextMenu\\Word\\Caption",
     "MainSettings\\ContextMenu\\Word\\Help", "Convert to PDF file",
     "Converts the document into a PDF file", 201, "/word"},
    {1, ".xls", "Excel", "MainSettings\\ContextMenu\\Excel\\Caption",
     "MainSettings\\ContextMenu\\Excel\\Help", "Convert to PDF file",
     "Converts the workbook into a PDF file", 202, "/excel"},
};

// Letters are folded byte by byte with std::tolower after a cast to unsigned char, which keeps
// bytes above 127 in tolower's defined range. Strings of different lengths never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const KindRow* KindRows(size_t& count) {
    count = std::size(kRows);
    return kRows;
}

const KindRow* RowOfKind(int kind) {
    for (const KindRow& row : kRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

const KindRow* RowOfPath(std::string_view path) {
    // std::filesystem takes the text from the last dot of the file name: "report.docx" gives
    // ".docx", "doc" gives an empty extension, and a name that is only ".doc" also has none, so
    // none of these finds a row.
    const std::string extension = std::filesystem::path(path).extension().string();
    for (const KindRow& row : kRows)
        if (EqualsIgnoringCase(extension, row.extension)) return &row;
    return nullptr;
}

} // namespace corvane::shellext
