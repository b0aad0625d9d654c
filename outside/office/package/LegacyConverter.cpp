/*
 * Converts a legacy binary Office file into an OOXML package by running LibreOffice headless as a
 * child process. convertLegacyFile checks that the program is on PATH and writes the bytes into a
 * fresh private folder as "source" plus the kind's extension. It then runs the converter with a
 * profile and an output folder inside that folder and reads back the converted file.
 * PrivateFolder's destructor removes the folder on every exit path, exceptions included. programOf
 * lets CORVANE_SOFFICE replace the configured program for both the PATH check and the run.
 */
#include "outside/office/package/LegacyConverter.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "outside/office/package/PackageError.h"
#include "platform/shell/RunProgram.h"

namespace corvane::office {
namespace {

namespace fs = std::filesystem;

std::string programOf(const LegacyConversion& options)
{
    // Only a set, non-empty CORVANE_SOFFICE wins over options.program; an empty value is ignored.
    const char* configured = std::getenv("CORVANE_SOFFICE");
    return configured && *configured ? configured : options.program;
}

struct Conversion {
    const char* inputExtension;
    const char* target; // extension and export filter
    const char* outputExtension;
};

Conversion conversionFor(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Excel: return {".xls", "xlsx:Calc MS Excel 2007 XML", ".xlsx"};
    case DocumentKind::PowerPoint: return {".ppt", "pptx:Impress MS PowerPoint 2007 XML", ".pptx"};
    case DocumentKind::Word: break;
    }
    // Word is also the result for any value the switch does not return on.
    return {".doc", "docx:MS Word 2007 XML", ".docx"};
}

// A folder of our own below the temporary folder, removed with everything in it at the end.
class PrivateFolder {
public:
    PrivateFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "corvane-legacy-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder
        // for its owner only, so afterwards pattern holds the final path.
        if (!::mkdtemp(pattern.data()))
            throw PackageError(PackageError::Kind::ConversionFailed,
                               "No temporary folder for converting the legacy file");
        path_ = pattern;
    }
    ~PrivateFolder()
    {
        // Removal errors are dropped, so the destructor never throws while an exception may
        // already be unwinding.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string fileUri(const fs::path& path)
{
    std::string uri = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri.push_back(char(c));
        } else {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

} // namespace

bool legacyConverterAvailable(const LegacyConversion& options)
{
    return !platform::findOnPath(programOf(options)).empty();
}

std::vector<uint8_t> convertLegacyFile(std::span<const uint8_t> bytes, DocumentKind kind,
                                       const LegacyConversion& options)
{
    const std::string program = programOf(options);
    if (platform::findOnPath(program).empty())
        throw PackageError(PackageError::Kind::ConverterMissing,
                           "This is a legacy binary Office file (Word 97-2003, Excel 97-2003 or "
                           "PowerPoint 97-2003). Opening it needs LibreOffice's converter: install "
                           "LibreOffice (Debian: apt-get install libreoffice-core "
                           "libreoffice-writer libreoffice-calc libreoffice-impress) so that "
                           "'soffice' is on the PATH, or save the file in the newer format "
                           "(.docx, .xlsx, .pptx).");
    const Conversion conversion = conversionFor(kind);
    PrivateFolder folder;
    const fs::path input = folder.path() / (std::string("source") + conversion.inputExtension);
    const fs::path output = folder.path() / "out";
    const fs::path profile = folder.path() / "profile";
    {
        // Scoped so that the stream is flushed and closed before the converter opens the file.
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            throw PackageError(PackageError::Kind::ConversionFailed,
                               "The legacy file could not be written for conversion");
    }
    platform::RunOptions run;
    run.timeout = options.timeout;
    run.workingFolder = folder.path().string();
    // Passed as an argument vector rather than a command line, so the path and the filter name
    // need no quoting.
    const platform::RunResult result = platform::runProgram(
        {program, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
         "--nolockcheck", "-env:UserInstallation=" + fileUri(profile), "--convert-to",
         conversion.target, "--outdir", output.string(), input.string()},
        run);
    if (!result.started)
        throw PackageError(PackageError::Kind::ConverterMissing,
                           "LibreOffice's converter '" + program + "' could not be started");
    if (result.timedOut)
        throw PackageError(PackageError::Kind::ConversionFailed,
                           "Converting the legacy file took longer than " +
                               std::to_string(options.timeout.count()) + " seconds and was stopped");
    // The exit status is not tested: success means that a file named after the input's stem with
    // the new extension exists.
    const fs::path converted = output / (std::string("source") + conversion.outputExtension);
    std::ifstream in(converted, std::ios::binary);
    if (!in) {
        std::string detail = result.output;
        // Only the first 300 characters of the program's output go into the message.
        if (detail.size() > 300)
            detail.resize(300);
        throw PackageError(PackageError::Kind::ConversionFailed,
                           "LibreOffice could not convert the legacy file (exit status " +
                               std::to_string(result.exitStatus) + (detail.empty() ? "" : ": " + detail) + ")");
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace corvane::office
