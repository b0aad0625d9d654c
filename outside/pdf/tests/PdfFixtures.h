#pragma once
// Fixtures for the library's tests and tools: metafile pages to play, and the written file read
// back through qpdf and checked by the qpdf program.

#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

namespace pdf::test {

// Writes a one-page metafile of widthPx × heightPx pixels at 96 dpi (816 × 1056 is US Letter,
// 612 × 792 points) with a frame, a filled box, a bitmap and the given lines of text in Arial.
std::string writeEmfPage(const std::string& path, const std::u16string& text,
                         int widthPx = 816, int heightPx = 1056);

// Opens a written file (with a password when it is encrypted); throws when qpdf cannot.
std::unique_ptr<QPDF> openPdf(const std::string& path, const std::string& password = "");

// Runs a program (found on the path) with an argument vector; its exit status, -1 when it could
// not be started, and in `output` what it wrote to standard output and error.
int runProgram(std::vector<std::string> args, std::string* output = nullptr);

// Runs "qpdf --check" on the file as a separate process; the exit status (0: no errors or
// warnings) and, in `output`, what it printed.
int qpdfCheck(const std::string& path, const std::string& password, std::string* output = nullptr);

} // namespace pdf::test
