/*
 * Proposes, adjusts and checks the path of a conversion's PDF. DocumentPath and DefaultPdfPath
 * build a path from a document's Path and Name, joined with backslashes. AdjustPdfPath applies the
 * FileNameSettings in a fixed order: PDF directory, then GUID name, then time stamp.
 * EnsureWritable then tests the path on disk and keeps asking the ProgressSink for another path
 * until one passes. Paths stay in backslash form and are turned into this platform's form with
 * nativePath only where files are touched.
 */
#include "CORVANE/converters/OutputNaming.h"

#include "CORVANE/converters/ConverterTexts.h"
#include "CORVANE/converters/FileNameSettings.h"
#include "CORVANE/converters/ProgressSink.h"
#include "platform/com/Automation.h"
#include "platform/guid/Guid.h"
#include "platform/paths/Paths.h"
#include "platform/paths/UserFolders.h"
#include "platform/text/Utf16.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace corvane::converters {

namespace {

bool EndsWithBackslash(std::u16string_view text) {
    return !text.empty() && text.back() == u'\\';
}

// Example: folder "C:\Docs" and name "a.doc" give "C:\Docs\a.doc". The folder "C:\" gets no second
// backslash.
std::u16string JoinFolder(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    if (!EndsWithBackslash(path)) path += u'\\';
    path += name;
    return path;
}

std::u16string FileNamePart(std::u16string_view path) {
    const size_t slash = path.rfind(u'\\');
    // When there is no backslash, the whole path is taken as the file name.
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool Exists(const std::u16string& path) {
    std::error_code error;
    // Any filesystem error, such as a permission failure, is reported as "does not exist".
    return std::filesystem::exists(platform::nativePath(platform::toUtf8(path)), error);
}

// Why the PDF at `native` cannot be written, empty when it can: an existing file must open for
// writing (without being emptied), and the folder must take a new file, since the service writes
// the PDF beside it and renames it into place.
std::string WriteProblem(const std::string& native) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(native, error)) {
        if (fs::is_directory(native, error)) return "it is a folder";
        // The descriptor is closed at once: only whether the open succeeds matters.
        const int fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return std::strerror(errno);
        ::close(fd);
    }
    fs::path folder = fs::path(native).parent_path();
    // A bare file name has an empty parent, so the current folder is checked instead.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, error)) return "its folder " + folder.string() + " does not exist";
    std::string probe = (folder / ".corvane-write-check-XXXXXX").string();
    // mkstemp fills in the XXXXXX in place and creates a new file exclusively, so the probe can
    // never overwrite an existing file. The probe is removed straight away.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return "its folder " + folder.string() + " cannot be written: " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

} // namespace

std::u16string DocumentPath(std::u16string_view folder, std::u16string_view name,
                            std::u16string_view extension) {
    // With no folder, the extension is appended even when the name already holds a full stop.
    if (folder.empty()) return std::u16string(name) + std::u16string(extension);
    std::u16string path = JoinFolder(folder, name);
    if (name.find(u'.') == std::u16string_view::npos) path += extension;
    return path;
}

std::u16string DocumentPath(com::IDispatch* document, std::u16string_view extension) {
    if (!document) return {};
    const std::u16string folder = com::GetProperty(document, u"Path").ToString();
    const std::u16string name = com::GetProperty(document, u"Name").ToString();
    return DocumentPath(folder, name, extension);
}

namespace {

std::u16string WithPdfExtension(std::u16string path) {
    const size_t dot = path.rfind(u'.');
    // Example: DocumentPath gives "C:\D\Report.docx", which becomes "C:\D\Report.pdf". For "Doc1",
    // DocumentPath gives "C:\D\Doc1.pdf", and stripping and re-adding the extension leaves that
    // unchanged.
    if (dot != std::u16string::npos) path.erase(dot);
    return path + u".pdf";
}

} // namespace

std::u16string DefaultPdfPath(std::u16string_view folder, std::u16string_view name) {
    return WithPdfExtension(DocumentPath(folder, name, u".pdf"));
}

std::u16string DefaultPdfPath(com::IDispatch* document) {
    return WithPdfExtension(DocumentPath(document, u".pdf"));
}

std::string PdfDirectory(const FileNameSettings& settings) {
    const std::string folder = settings.PdfDirectoryText();
    // When the configured folder does not exist, the user's documents folder is used instead.
    if (platform::folderExists(folder)) return folder;
    return platform::documentsFolder();
}

bool IsUncPath(std::u16string_view path) {
    return path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

std::string TimeStamp() {
    std::string format = Texts().Lookup(texts::kDateFormat);
    // strftime returns 0 when its result does not fit in 256 characters, and the stamp is then
    // empty.
    if (format.empty()) format = "%d_%m_%Y_%H_%M";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[256];
    const size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    return std::string(buffer, length);
}

std::u16string AdjustPdfPath(std::u16string_view given, const FileNameSettings& settings) {
    std::u16string path(given);
    const std::u16string directory = platform::toUtf16(PdfDirectory(settings));
    // A bare name is placed in the PDF directory.
    if (path.find(u'\\') == std::u16string::npos) {
        path = JoinFolder(directory, path);
    } else if ((settings.PathForPdf() || IsUncPath(path)) && !directory.empty()) {
        path = JoinFolder(directory, FileNamePart(path));
    }
    if (settings.PdfFileName()) {
        try {
            const std::u16string name = platform::toUtf16(platform::Guid::create().toString()) + u".pdf";
            const size_t slash = path.rfind(u'\\');
            // The GUID name replaces only the file name; the folder part up to the last backslash
            // is kept.
            path = (slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1)) + name;
        } catch (const std::exception&) {
            // No GUID: the name stays.
        }
    }
    // Existence is checked after any GUID renaming. The stamp goes before the last full stop, and
    // the extension always becomes ".pdf": "C:\D\a.pdf" becomes "C:\D\a(stamp).pdf".
    if (settings.PdfExists() && Exists(path)) {
        const size_t dot = path.rfind(u'.');
        if (dot != std::u16string::npos)
            path = path.substr(0, dot) + u"(" + platform::toUtf16(TimeStamp()) + u").pdf";
    }
    return path;
}

std::u16string EnsureWritable(std::u16string path, ProgressSink* sink) {
    // Each round checks the path again after the sink has agreed to ask for another one. The loop
    // ends only with a writable path or an exception.
    for (;;) {
        const std::string problem = WriteProblem(platform::nativePath(platform::toUtf8(path)));
        if (problem.empty()) return path;
        if (!sink || !sink->AskOtherPath(path))
            throw std::runtime_error("The PDF file " + platform::toUtf8(path) +
                                     " cannot be written: " + problem);
    }
}

} // namespace corvane::converters
