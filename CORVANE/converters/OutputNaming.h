#pragma once
// How a conversion's PDF path is proposed, adjusted by the file-name settings and checked before
// printing. Paths are the system's texts: Office reports a document's folder and name, and
// pieces are joined with a backslash; platform::nativePath makes them paths of this platform
// where files are touched.

#include "platform/com/Interfaces.h"

#include <string>
#include <string_view>

namespace corvane::converters {

class FileNameSettings;
class ProgressSink;

// A document's path from its Path and Name as Office reports them: Name + extension when Path is
// empty; Path, a backslash (unless Path ends with one), Name and the extension when Name has no
// full stop; otherwise Path, the backslash rule and Name.
std::u16string DocumentPath(std::u16string_view folder, std::u16string_view name,
                            std::u16string_view extension);
// The same for a document object (its Path and Name properties).
std::u16string DocumentPath(com::IDispatch* document, std::u16string_view extension);

// DocumentPath with ".pdf" for the extension, then the part from the last full stop on replaced
// by ".pdf" (".pdf" appended when there is none).
std::u16string DefaultPdfPath(std::u16string_view folder, std::u16string_view name);
std::u16string DefaultPdfPath(com::IDispatch* document);

// The PDF directory: the settings' directory when that folder exists, else the user's documents
// folder (created when missing).
std::string PdfDirectory(const FileNameSettings& settings);

// The path the wizard proposes: into the PDF directory when the path has no backslash, when
// PathForPDF is 1 or when it is a UNC path; a GUID name when PDFFileName is 1; a time stamp
// "(date)" before ".pdf" when PDFExists is 1 and the file exists.
std::u16string AdjustPdfPath(std::u16string_view path, const FileNameSettings& settings);

// The time stamp of AdjustPdfPath for the current local time: the interface text
// "MainSettings\Application\DateFormat" as a strftime format, "%d_%m_%Y_%H_%M" without it.
std::string TimeStamp();

// Checks that the PDF at `path` can be written before anything is printed: an existing file must
// be writable (it is not emptied: the service replaces it only when the new PDF is complete), and
// its folder must let a new file be made. While that fails, `sink` is asked for another path
// (AskOtherPath). Throws std::runtime_error naming the path and the reason when it fails and
// nobody can be asked (no sink, or a sink that cannot ask). Returns the path to use.
std::u16string EnsureWritable(std::u16string path, ProgressSink* sink);

// Whether a system path is a UNC path (begins with two backslashes).
bool IsUncPath(std::u16string_view path);

} // namespace corvane::converters
