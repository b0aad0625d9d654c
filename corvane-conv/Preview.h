#pragma once
// Opening the saved PDF for the user at the console. The builder runs inside the service, outside
// the user's session, so it starts a helper in that session: the runner corvane-rundll, which
// loads this library and calls its exported OpenPDF with the quoted path; OpenPDF hands the file
// to the desktop's opener.

#include <string>
#include <vector>

namespace corvane::conv {

// Starts the helper for `pdfPath` and returns at once. Every failure ends the preview silently.
void StartPreview(const std::u16string& pdfPath);

// The helper's argument vector: the runner, this library's file, the entry name and the path in
// double quotes, as OpenPDF receives it.
std::vector<std::string> PreviewCommand(const std::string& pdfPath);

} // namespace corvane::conv

// The runner's entry: `commandLine` is the PDF path, normally in double quotes, which are taken
// off before the path goes to the opener as one argument.
extern "C" void OpenPDF(void* window, void* instance, const char* commandLine, int show);
