// A Word document through the whole system: `corvane convert` creates the Office host's Word and
// CORVANE's converter in its own process, the converter submits the meta-job to the service,
// which a private session bus starts by activation, Word prints through the virtual printer, the
// service pairs the job with the meta-job and the builder writes the PDF, which is read back here.
// The failures a user meets end with one line and a non-zero status.

#include "HostTestSupport.h"
#include "outside/office/testing/PackageBuilder.h"
#include "support/TempDir.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace corvane;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPrinterGuid = "{BBD3CCB6-C626-4985-A741-8738323D2536}";
constexpr const char* kNotifyClass = "{F53B64EA-F7E7-4F99-BA45-FF26379BC8BA}";

struct Result {
    int status = -1;
    std::string out, err;
};

// A whole installation in a temporary folder: the service, the module, the launcher and the
// tools beside a data.dat, the installed data, and private registry, bus, spool and home
// folders. Nothing of the caller's session is reachable from it.
class Installation {
public:
    Installation() {
        for (const char* file : {CORVANE_LAUNCHER, CORVANE_MODULE_FILE, CORVANE_REGSVR, VESK_PRINTER})
            fs::copy_file(file, host_.Root() / "bin" / fs::path(file).filename());
        fs::create_directories(host_.Root() / "home");
    }

    fs::path Bin(const char* name) const { return host_.Root() / "bin" / name; }
    const fs::path& Root() const { return host_.Root(); }

    // Registers the service, the converter classes and the printer, as a set-up does.
    void Register(bool service = true) {
        if (service) {
            ASSERT_EQ(host_.Run({"-RegServer"}), 0) << host_.StandardError();
        }
        ASSERT_EQ(Run({Bin("corvane-regsvr").string(), Bin("CORVANE.so").string()}).status, 0);
        ASSERT_EQ(Run({Bin("vesk-printer").string(), "add", "corvane PDF", "--guid", kPrinterGuid,
                       "--notify", kNotifyClass})
                      .status,
                  0);
    }

    Result Convert(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {Bin("corvane").string(), "convert"});
        return Run(arguments);
    }

    Result Run(std::vector<std::string> words) const {
        const fs::path out = host_.Root() / "out.txt", err = host_.Root() / "err.txt";
        fs::remove(out);
        fs::remove(err);
        std::vector<char*> argv, envp;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        auto env = host_.Environment();
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
        pid_t pid = 0;
        Result result;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
            result.status = serv::testing::WaitForExit(pid);
        posix_spawn_file_actions_destroy(&actions);
        result.out = fs::exists(out) ? test::readFile(out) : "";
        result.err = fs::exists(err) ? test::readFile(err) : "";
        return result;
    }

private:
    serv::testing::HostInstallation host_;
};

bool HaveBus() {
    return std::system("command -v dbus-daemon >/dev/null 2>&1") == 0;
}

std::string InfoEntry(QPDF& pdf, const char* key) {
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    return info.isDictionary() && info.hasKey(key) ? info.getKey(key).getUTF8Value() : "";
}

// The text of the pages, through pdftotext when it is installed (empty otherwise).
std::string PageText(const fs::path& pdf) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return {};
    const fs::path text = pdf.string() + ".txt";
    const std::string command = "pdftotext '" + pdf.string() + "' '" + text.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return test::readFile(text);
}

// The failure lines among the launcher's messages (its progress goes there too).
int FailureLines(const std::string& text) {
    int lines = 0;
    for (size_t at = 0; (at = text.find("corvane: ", at)) != std::string::npos; ++at)
        lines += at == 0 || text[at - 1] == '\n';
    return lines;
}

} // namespace

TEST(WordEndToEnd, AWordDocumentBecomesAPdfThroughTheService) {
    if (!HaveBus()) GTEST_SKIP() << "dbus-daemon is not installed";
    Installation installation;
    installation.Register();
    const fs::path pdf = installation.Root() / "pdfs" / "report.pdf";
    fs::create_directories(pdf.parent_path());

    const Result run = installation.Convert({CORVANE_REPORT_DOCX, "-o", pdf.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(pdf.string()), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(pdf));

    QPDF read;
    read.processFile(pdf.c_str());
    EXPECT_EQ(QPDFPageDocumentHelper(read).getAllPages().size(), 2u);
    // What the importer collected: the document's properties, the product as producer.
    EXPECT_EQ(InfoEntry(read, "/Title"), "Annual Report 2024");
    EXPECT_EQ(InfoEntry(read, "/Author"), "Ann Author");
    EXPECT_EQ(InfoEntry(read, "/Subject"), "Results of the year");
    EXPECT_EQ(InfoEntry(read, "/Keywords"), "annual report, results");
    const std::string text = PageText(pdf);
    if (!text.empty()) {
        EXPECT_NE(text.find("Annual Report 2024"), std::string::npos) << text;
        EXPECT_NE(text.find("Turnover rose by twelve per cent"), std::string::npos) << text;
        // The job marker is printed invisibly, off the page: it is not part of the page text.
        EXPECT_EQ(text.find("$#guid"), std::string::npos) << text;
    }
}

TEST(WordEndToEnd, FailuresEndWithOneLineAndANonZeroStatus) {
    if (!HaveBus()) GTEST_SKIP() << "dbus-daemon is not installed";
    Installation installation;
    const fs::path notOffice = installation.Root() / "notes.docx";
    std::ofstream(notOffice) << "just some text";

    // Without the service registered, nothing can start it.
    installation.Register(false);
    Result unreachable =
        installation.Convert({CORVANE_REPORT_DOCX, "-o", (installation.Root() / "a.pdf").string()});
    EXPECT_EQ(unreachable.status, 1) << unreachable.err;
    EXPECT_EQ(FailureLines(unreachable.err), 1) << unreachable.err;
    EXPECT_NE(unreachable.err.find("Can't get I"), std::string::npos)
        << unreachable.err;

    installation.Register();
    // The sample, protected with a password to open it.
    const fs::path locked = installation.Root() / "locked.docx";
    const std::string plain = test::readFile(CORVANE_REPORT_DOCX);
    office::testing::writeFile(
        locked, office::testing::encryptAgile(std::vector<uint8_t>(plain.begin(), plain.end()), u"secret"));

    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* inLine;
    } cases[] = {
        {{(installation.Root() / "missing.docx").string()}, 2, "no such file"},
        {{notOffice.string()}, 2, "not a Word, Excel or PowerPoint document"},
        {{CORVANE_REPORT_DOCX, "-o", (installation.Root() / "no" / "dir" / "x.pdf").string()}, 1,
         "cannot be written"},
        {{CORVANE_REPORT_DOCX, "--profile", "Nonesuch"}, 1, "no profile named"},
        {{"--pages", "7-9", CORVANE_REPORT_DOCX, "-o", (installation.Root() / "p.pdf").string()}, 1,
         "does not fit"},
        {{locked.string()}, 1, "--open-document-password"},
        {{locked.string(), "--open-document-password", "guess"}, 1, "The password is wrong"},
    };
    for (const auto& c : cases) {
        const Result run = installation.Convert(c.arguments);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.arguments) << run.err;
        EXPECT_EQ(FailureLines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(c.inLine), std::string::npos) << run.err;
    }

    const Result opened = installation.Convert(
        {locked.string(), "--open-document-password", "secret", "-o", (installation.Root() / "l.pdf").string()});
    EXPECT_EQ(opened.status, 0) << opened.err;

    // A printer that tells nobody of its jobs: the service never hears of the print job, so the
    // PDF does not come in time.
    ASSERT_EQ(installation
                  .Run({installation.Bin("vesk-printer").string(), "add", "corvane PDF", "--guid",
                        kPrinterGuid, "--notify", "{00000000-1111-2222-3333-444444444444}"})
                  .status,
              0);
    const Result late = installation.Convert(
        {CORVANE_REPORT_DOCX, "-o", (installation.Root() / "late.pdf").string(), "-t", "2"});
    EXPECT_EQ(late.status, 1) << late.err;
    EXPECT_NE(late.err.find("did not appear within 2 s"), std::string::npos) << late.err;
}
