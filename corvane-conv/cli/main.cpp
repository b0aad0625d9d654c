// corvane-conv: builds a PDF from spooled pages and their meta-job, from the command line.
//
//     corvane-conv [-o OUTPUT.pdf | -o -] META_JOB.xml PAGE.emf...
//     corvane-conv [-o OUTPUT.pdf | -o -] META_JOB.xml JOB_FOLDER

#include "corvane-conv/MetaJobReader.h"
#include "corvane-conv/PDFConvert.h"
#include "corvane-conv/cli/PageListJob.h"
#include "outside/pdf/Document.h"
#include "outside/vesk/SpoolFolder.h"
#include "outside/vesk/VeskJobManager.h"
#include "platform/com/ComError.h"
#include "platform/com/HResult.h"
#include "platform/paths/FileDescriptor.h"
#include "platform/paths/Paths.h"
#include "platform/paths/WriteAll.h"
#include "platform/text/Utf16.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace corvane;

namespace {

// Printed on -h and --help and appended to argument errors, so a user who gets the arguments wrong
// sees the whole syntax.
constexpr const char* kUsage =
    "usage: corvane-conv [-o OUTPUT.pdf | -o -] META_JOB.xml PAGE.emf...\n"
    "       corvane-conv [-o OUTPUT.pdf | -o -] META_JOB.xml JOB_FOLDER\n"
    "\n"
    "Builds a PDF from printed pages (enhanced metafiles, in order, or a spooled job folder "
    "holding\n"
    "job.properties and page-0001.emf, ...) and the meta-job that describes what printing lost:\n"
    "links, bookmarks, notes, form fields, watermarks, document information and security.\n"
    "\n"
    "  -o OUTPUT.pdf  write here instead of the meta-job's PDF Path\n"
    "  -o -           write the PDF to standard output (the summary goes to standard error)\n"
    "  -h, --help     show this text\n"
    "\n"
    "An existing file is replaced only by a complete new one; a symbolic link is followed and\n"
    "the file it names is written. A character device or a named pipe (/dev/stdout, a FIFO)\n"
    "gets the PDF written into it; a folder, a socket or a block device is refused.\n"
    "\n"
    "Exit status: 0 when the PDF was written, 1 when the conversion failed, 2 for bad arguments\n"
    "or input. CORVANE_DEBUG_OUTPUT=1 shows the builder's diagnostic texts on standard error.\n";

// Exit statuses.
constexpr int kWritten = 0, kFailed = 1, kBadInput = 2;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "corvane-conv: %s\n", message.c_str());
    return status;
}

// Fails only when the file cannot be opened or reading hits a stream error; an empty file succeeds
// with empty bytes and is rejected later as XML without a root.
bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The job named on the command line and its page count; an error text when there is none.
std::string openJob(const std::vector<std::string>& pages, com::ComPtr<vesk::IVeskJobInfo>& job,
                    int& pageCount) {
    // A single argument that is a folder is read as a spooled job; anything else, including one
    // ordinary file, is a list of page files.
    std::error_code ec;
    if (pages.size() == 1 && fs::is_directory(pages[0], ec)) {
        const fs::path folder = pages[0];
        const fs::path properties = folder / vesk::SpoolFolder::kPropertiesFile;
        if (!fs::is_regular_file(properties, ec))
            return pages[0] + " is no job folder: it has no " + vesk::SpoolFolder::kPropertiesFile;
        vesk::SpooledJob spooled{folder, vesk::readProperties(properties)};
        // atoi reads a missing or non-numeric TotalPages as 0, which the next line reports.
        pageCount = std::atoi(spooled.properties["TotalPages"].c_str());
        if (pageCount < 1) return pages[0] + " holds no pages (TotalPages is missing or 0)";
        job = com::MakeCom<vesk::VeskJobInfo>(std::move(spooled));
    } else {
        job = com::MakeCom<conv::PageListJob>(pages);
        pageCount = static_cast<int>(pages.size());
    }
    // Every page file is checked before converting, so a missing page is reported as bad input
    // instead of being left out of the PDF silently. A ComError thrown by GetPageFile reaches the
    // caller, which reports it as an unreadable job.
    for (int i = 1; i <= pageCount; ++i) {
        const std::string file = platform::toUtf8(job->GetPageFile(i));
        if (!fs::is_regular_file(file, ec))
            return "page " + std::to_string(i) + " is missing: " + file;
    }
    return {};
}

// A folder of its own for a PDF that goes to standard output, removed with what it holds.
class PrivateFolder {
public:
    PrivateFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string name = (base / "corvane-conv-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder; when it fails, path_ stays
        // empty, which main checks and the destructor skips.
        if (::mkdtemp(name.data())) path_ = name;
    }
    ~PrivateFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Whether `path` names the file that standard output is (so the summary must not go there).
bool isStandardOutput(const std::string& path) {
    // Two paths name the same file when device and inode match. This catches a run such as `-o
    // out.pdf > out.pdf`, and because stat follows symbolic links, a link to that file matches
    // too.
    struct stat out, named;
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path.c_str(), &named) == 0 &&
           out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> positional;
    // Options and names may come in any order, and a later -o replaces an earlier one. A lone "-"
    // is kept as a name, and everything after "--" counts as a name even when it starts with a
    // dash.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return kWritten;
        }
        if (arg == "-o") {
            if (++i >= argc) return fail(kBadInput, "-o needs a file name\n" + std::string(kUsage));
            output = argv[i];
        } else if (arg == "--") {
            positional.insert(positional.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail(kBadInput, "unknown option " + arg + "\n" + kUsage);
        } else {
            positional.push_back(arg);
        }
    }
    // At least the meta-job and one page or job folder are needed.
    if (positional.size() < 2)
        return fail(kBadInput, "a meta-job and its pages are needed\n" + std::string(kUsage));

    // The meta-job, checked here so that a bad one is named as such.
    const std::string metaPath = positional[0];
    std::string bytes;
    if (!readFile(metaPath, bytes)) return fail(kBadInput, "cannot read the meta-job " + metaPath);
    XmlDocument meta;
    // Parsing here, before anything else is opened, lets malformed XML be reported as bad input
    // with its position. A negative error line means the parser gave no position, so only the
    // error text is shown.
    meta.LoadFromMemory(bytes.data(), bytes.size());
    if (!meta.GetRoot()) {
        std::string why = meta.GetErrorText().empty() ? "empty or unreadable" : meta.GetErrorText();
        if (meta.GetErrorLine() >= 0)
            why += " (line " + std::to_string(meta.GetErrorLine()) + ", column " +
                   std::to_string(meta.GetErrorColumn()) + ")";
        return fail(kBadInput, metaPath + " is not well-formed XML: " + why);
    }
    // "-o -": the PDF is built in a private folder and then poured into standard output, whatever
    // that is (a pipe, a file opened for appending), so nothing on disk is replaced for it.
    const bool toStandardOutput = output == "-";
    // The folder is created whether or not "-o -" was given, and its destructor removes it with
    // the staged PDF when main returns, which happens after the copy to standard output.
    PrivateFolder staging;
    if (toStandardOutput) {
        // A PDF written onto a terminal would only garble it, so that case is refused before any
        // work is done.
        if (isatty(STDOUT_FILENO))
            return fail(kBadInput, "standard output is a terminal: redirect it, or give a file "
                                   "with -o");
        if (staging.path().empty()) return fail(kFailed, "cannot create a temporary folder");
        // The converter writes an ordinary file inside the private folder; its bytes are copied to
        // standard output only after a successful conversion.
        output = (staging.path() / "standard-output.pdf").string();
    }
    // Any output name, including the staged one, goes into the PDF element's Path attribute, and
    // the element is added when the meta-job has none. An absolute path keeps the converter from
    // resolving it against another directory; when making it absolute fails, the name is used as
    // typed.
    if (!output.empty()) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(output, ec);
        meta.GetRoot()->FindOrAddChild("PDF")->SetAttribute("Path",
                                                            ec ? output : absolute.string());
    }
    // The meta-job is turned back into text so that the converter sees the rewritten Path and not
    // the file's original one.
    const std::u16string metaText = platform::toUtf16(meta.ToText());
    std::u16string target;
    try {
        // The reader throws when the root is not the Job-with-Meta shape, and that is reported as
        // bad input rather than a failed conversion.
        target = conv::CMetaJobReader(metaText).GetOutputPath();
    } catch (const std::exception&) {
        return fail(kBadInput,
                    metaPath + " is no meta-job: its root must be Job with a Meta element inside");
    }
    if (target.empty())
        return fail(kBadInput, metaPath + " names no output file (Job/PDF Path); give one with -o");
    const std::string targetFile = platform::nativePath(platform::toUtf8(target));

    com::ComPtr<vesk::IVeskJobInfo> job;
    int pageCount = 0;
    try {
        // Every name after the meta-job is either the page files or a single job folder.
        const std::string problem =
            openJob({positional.begin() + 1, positional.end()}, job, pageCount);
        if (!problem.empty()) return fail(kBadInput, problem);
    } catch (const com::ComError& e) {
        return fail(kBadInput, std::string("the job cannot be read: ") + e.what());
    }

    // A progress line for long jobs shown on a terminal.
    const bool progress = pageCount >= 10 && isatty(STDERR_FILENO);
    if (progress) {
        job = com::MakeCom<conv::ReportingJob>(job, [pageCount](int page) {
            std::fprintf(stderr, "\rcorvane-conv: page %d of %d", page, pageCount);
            if (page == pageCount) std::fputc('\n', stderr);
            std::fflush(stderr);
        });
    }

    pdf::CPDFDocument document(1, 6, false);
    // On the command line a device or a pipe is a place to write to (/dev/stdout, a FIFO).
    document.SetWriteIntoDevices(true);
    conv::IStopThread stop;
    conv::CPDFConvertInfo info;
    // metaText is the rewritten meta-job, so this writes to targetFile or, for "-o -", to the
    // staged file.
    const long result = conv::CPDFConvert::Convert(&document, job, metaText.c_str(), &stop, &info);
    const std::string shownTarget = toStandardOutput ? "standard output" : targetFile;
    if (result != com::S_OK) {
        const std::string& why = document.LastError();
        // The writer's reasons mostly name the file already.
        if (why.find(shownTarget) != std::string::npos) return fail(kFailed, why);
        if (!why.empty()) return fail(kFailed, "cannot write " + shownTarget + ": " + why);
        return fail(kFailed, "the conversion failed");
    }
    if (toStandardOutput) {
        const platform::FileDescriptor built(::open(targetFile.c_str(), O_RDONLY | O_CLOEXEC));
        // errno holds the reason from whichever step failed, open or CopyAll; O_CLOEXEC keeps the
        // descriptor from passing to any child process.
        if (built.get() < 0 || !platform::CopyAll(built.get(), STDOUT_FILENO))
            return fail(kFailed,
                        std::string("cannot write standard output: ") + std::strerror(errno));
    }
    const int added = document.GetPageCount();
    // Pages the converter could not read are left out without failing the run, so this warning is
    // the only sign of them and the exit status stays 0.
    if (added < pageCount)
        std::fprintf(stderr,
                     "corvane-conv: warning: %d of %d pages could not be read and were left out\n",
                     pageCount - added, pageCount);
    // The summary never goes where the PDF went.
    std::FILE* summary = toStandardOutput || isStandardOutput(targetFile) ? stderr : stdout;
    // For example "out.pdf (1 page)" or "standard output (12 pages)", using the page count of the
    // finished document.
    std::fprintf(summary, "%s (%d page%s)\n", shownTarget.c_str(), added, added == 1 ? "" : "s");
    return kWritten;
}
