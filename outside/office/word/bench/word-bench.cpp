// word-bench: opens, lays out and prints a generated Word document of about 300 pages with 1,000
// hyperlinks and 200 comments through the Word host, and prints the time of each stage and the
// peak resident memory after it; when `soffice` is installed, it also times LibreOffice's
// conversion of the same file to PDF, side by side.
//
//     word-bench [--pages N] [--keep FOLDER]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "outside/office/OfficeHost.h"
#include "outside/office/word/tests/DocxFixture.h"
#include "outside/vesk/PrinterRegistry.h"
#include "outside/vesk/SpoolFolder.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/Dispatch.h"
#include "platform/text/Utf16.h"

namespace fs = std::filesystem;
using namespace corvane;
using com::Variant;

namespace {

// Class of the bench's notification object; main registers it under the program id the printer
// names and revokes it at exit.
constexpr com::CLSID kNotifyClass = com::GuidOf("{9E1E2A10-9C3D-4E5F-8A1B-2C3D4E5F6A7D}");
// Identifies the bench printer both when it is registered and when its spooled jobs are listed.
const std::string kPrinterGuid = "{C1B2C3D4-E5F6-4789-8ABC-DEF01234567A}";

// Answers OnAddedJob with S_OK and does nothing else.
class Notified : public com::DispatchObject<Notified, com::IDispatch> {
public:
    static std::span<const com::DispatchMember<Notified>> Members() {
        static const com::DispatchMember<Notified> members[] = {
            {1, u"OnAddedJob", com::DISPATCH_METHOD, 1,
             [](Notified&, com::DispatchArgs&, Variant&) { return com::S_OK; }},
        };
        return members;
    }
};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// On Linux ru_maxrss is the peak resident size in kilobytes, so dividing by 1024 gives megabytes.
// As a peak it never falls between stages.
long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

const char* kWords[] = {"the",    "report", "shows",   "that",   "every",    "quarter", "grew",
                        "faster", "than",   "planned", "while",  "costs",    "stayed",  "within",
                        "budget", "and",    "new",     "markets", "opened",  "in",      "spring",
                        "with",   "steady", "demand",  "from",   "partners", "abroad",  "today"};

// Builds a sentence of `words` words that ends in ". " with its first letter upper-cased. `seed`
// is advanced in place, so successive calls continue one sequence.
std::string sentence(unsigned& seed, int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
        // A linear congruential step with unsigned wrap-around picks the word from bits 16 and up,
        // modulo 28. The fixed seed in generate makes every run produce the same text.
        seed = seed * 1103515245u + 12345u;
        s += kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
        s += i + 1 < words ? " " : ". ";
    }
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// xml:space="preserve" keeps the leading spaces of later runs. The text goes in as is, so it must
// hold no XML special characters.
std::string run(const std::string& text) {
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// About nine and a half paragraphs of body text fill a letter page.
office::word::test::DocxFixture generate(int pages, int links, int comments) {
    // Builds the styles with Heading1, a header, a centred footer with a PAGE field, one external
    // link target and the generated body.
    office::word::test::DocxFixture f;
    f.styles(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/>
                <w:sz w:val="22"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="160"
                w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
                <w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>
                <w:pPr><w:spacing w:before="240"/><w:outlineLvl w:val="0"/></w:pPr>
                <w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)");
    f.header("rIdH", "<w:p>" + run("Generated report") + "</w:p>");
    f.footer("rIdF", R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t xml:space="preserve">Page </w:t></w:r>
                     <w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)");
    f.link("rIdWeb", "https://example.com/report");
    // Example: 300 pages give 300 * 29 / 3 = 2900 paragraphs, about 9.7 per page.
    const int paragraphs = pages * 29 / 3;
    std::string body, notes;
    unsigned seed = 7;
    int linksLeft = links, commentsLeft = comments, bookmark = 0;
    for (int p = 0; p < paragraphs; ++p) {
        // A bookmarked Heading1 starts every 27th paragraph, named part0, part1 and so on; 2900
        // paragraphs give 108 headings.
        if (p % 27 == 0) {
            body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"" +
                    std::to_string(bookmark) + "\" w:name=\"part" + std::to_string(bookmark) +
                    "\"/>" + run("Part " + std::to_string(bookmark + 1)) + "<w:bookmarkEnd w:id=\"" +
                    std::to_string(bookmark) + "\"/></w:p>";
            ++bookmark;
        }
        body += "<w:p>" + run(sentence(seed, 14) + sentence(seed, 11));
        // Links and comments spread evenly over the paragraphs.
        if (linksLeft > 0 && (p * links) / paragraphs != ((p + 1) * links) / paragraphs) {
            // The test above passes whenever p * links / paragraphs crosses a whole number, which
            // happens exactly `links` times when there are no more links than paragraphs. With
            // 1000 links over 2900 paragraphs, the first link lands in paragraph 2. An odd count
            // left gives the external link and an even one an anchor to the latest bookmark, so
            // the links alternate, starting with an anchor.
            if (linksLeft % 2)
                body += "<w:hyperlink r:id=\"rIdWeb\">" + run("the full report online") + "</w:hyperlink>";
            else
                body += "<w:hyperlink w:anchor=\"part" + std::to_string(std::max(0, bookmark - 1)) +
                        "\">" + run("the start of this part") + "</w:hyperlink>";
            --linksLeft;
        }
        body += run(" " + sentence(seed, 13));
        // Comments are spread the same way: 200 over 2900 paragraphs puts the first in paragraph
        // 14.
        if (commentsLeft > 0 && (p * comments) / paragraphs != ((p + 1) * comments) / paragraphs) {
            // Ids count down from `comments` to 1, so each comment's range, reference and body
            // share one unique id.
            const std::string id = std::to_string(commentsLeft);
            body += "<w:commentRangeStart w:id=\"" + id + "\"/>" + run("this figure") +
                    "<w:commentRangeEnd w:id=\"" + id + "\"/><w:r><w:commentReference w:id=\"" + id +
                    "\"/></w:r>";
            notes += "<w:comment w:id=\"" + id + "\" w:author=\"Reviewer\" w:date=\"2024-01-01T00:00:00Z\">"
                     "<w:p>" + run("Please check " + id) + "</w:p></w:comment>";
            --commentsLeft;
        }
        body += run(" " + sentence(seed, 12)) + "</w:p>";
    }
    // One section covers the whole body, with letter size and 1-inch margins in twips and the
    // header and footer referenced above.
    body += R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/>
               <w:footerReference w:type="default" r:id="rIdF"/><w:pgSz w:w="12240" w:h="15840"/>
               <w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720"
               w:footer="720" w:gutter="0"/></w:sectPr>)";
    f.body(body).comments(notes);
    return f;
}

// Runs a program with an argument vector and waits; its exit status, or -1.
int runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Flushing first keeps buffered output from being copied into the child and written twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit leaves the parent's stdio buffers and exit
        // handlers alone.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    // A fork or wait failure, or a child killed by a signal, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when some PATH directory holds an executable `program`; with no PATH it is false.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    size_t at = 0;
    // Looping while `at` is at most the size also tests an empty last entry, so "/usr/bin:" checks
    // /usr/bin/soffice and then /soffice.
    while (at <= dirs.size()) {
        size_t colon = dirs.find(':', at);
        if (colon == std::string::npos) colon = dirs.size();
        if (access((dirs.substr(at, colon - at) + "/" + program).c_str(), X_OK) == 0) return true;
        at = colon + 1;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    int pages = 300;
    fs::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pages" && i + 1 < argc) {
            // A non-numeric or nonpositive count becomes 1, since atoi gives 0 for text.
            pages = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: word-bench [--pages N] [--keep FOLDER]\n"
                         "Times the Word host opening, laying out and printing a generated document\n"
                         "of about N pages (300) with 1,000 links and 200 comments, beside\n"
                         "soffice --headless --convert-to pdf when it is installed.\n");
            // Any other argument, or an option missing its value, prints the usage; --help exits 0
            // and the rest exit 2.
            return a == "--help" ? 0 : 2;
        }
    }
    // A folder per process id keeps concurrent runs apart, and it is removed at the end.
    const fs::path root = fs::temp_directory_path() / ("word-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    // The registry and spool folders are pointed under `root`, so the printer registration and its
    // jobs go with it.
    setenv("CORVANE_REGISTRY_DIR", (root / "registry").c_str(), 1);
    setenv("VESK_SPOOL_DIR", (root / "spool").c_str(), 1);
    com::RegisterInprocClass(kNotifyClass, u"bench.WordNotified",
                             [] { return com::ComPtr<com::IUnknown>(new Notified); });
    vesk::registerPrinter({.name = "Bench PDF", .guid = kPrinterGuid, .dpiX = 600, .dpiY = 600,
                           .notifyClass = "bench.WordNotified"});

    // With --keep the document is written there and survives the removal of `root`.
    const fs::path file = (keep.empty() ? root : keep) / "bench-report.docx";
    generate(pages, 1000, 200).save(file);
    std::printf("document: %s (%ju bytes)\n", file.c_str(), static_cast<uintmax_t>(fs::file_size(file)));

    Variant app(office::CreateApplication(office::DocumentKind::Word));
    auto t = std::chrono::steady_clock::now();
    // The timer covers only this call, which passes the file as UTF-16 and sets ReadOnly.
    Variant doc = com::CallMethod(com::GetProperty(app.dispatch(), u"Documents").dispatch(), u"Open", {},
                                  {{u"FileName", platform::toUtf16(file.string())}, {u"ReadOnly", 1}});
    const double open = seconds(t);
    const long openPeak = peakMegabytes();

    t = std::chrono::steady_clock::now();
    // Reading the page count is what this stage times as layout.
    Variant props = com::GetProperty(doc.dispatch(), u"BuiltInDocumentProperties");
    const int pageCount =
        com::GetProperty(com::GetProperty(props.dispatch(), u"Item", {u"Number of Pages"}).dispatch(),
                         u"Value")
            .ToI4();
    const double layout = seconds(t);
    const long layoutPeak = peakMegabytes();
    // Link and comment counts are read after the layout timer stops, so no stage includes them.
    const int links = com::GetProperty(com::GetProperty(doc.dispatch(), u"Hyperlinks").dispatch(), u"Count").ToI4();
    const int comments = com::GetProperty(com::GetProperty(doc.dispatch(), u"Comments").dispatch(), u"Count").ToI4();

    t = std::chrono::steady_clock::now();
    com::PutProperty(app.dispatch(), u"ActivePrinter", u"Bench PDF");
    // PrintOut goes to the printer made active just above; its time is the print stage.
    com::CallMethod(doc.dispatch(), u"PrintOut", {}, {{u"Range", 0}, {u"Item", 0}, {u"Copies", 1}});
    const double print = seconds(t);
    const long printPeak = peakMegabytes();
    const auto jobs = vesk::SpoolFolder::Default().listJobs(kPrinterGuid);
    uintmax_t spooled = 0;
    for (const auto& job : jobs)
        for (const auto& entry : fs::directory_iterator(job.folder))
            spooled += entry.file_size();

    // The printed page count is the TotalPages property of the last job, or "no" when nothing was
    // spooled.
    std::printf("pages %d, hyperlinks %d, comments %d, printed %s pages (%ju bytes of metafiles)\n",
                pageCount, links, comments,
                jobs.empty() ? "no" : jobs.back().properties.at("TotalPages").c_str(), spooled);
    std::printf("%-28s %10s %14s\n", "stage", "seconds", "peak MB");
    std::printf("%-28s %10.3f %14ld\n", "open", open, openPeak);
    std::printf("%-28s %10.3f %14ld\n", "layout", layout, layoutPeak);
    std::printf("%-28s %10.3f %14ld\n", "print", print, printPeak);
    const double host = open + layout + print;
    // The total row shows the print stage's peak, which already covers all three stages.
    std::printf("%-28s %10.3f %14ld\n", "open + layout + print", host, printPeak);

    if (onPath("soffice")) {
        // A private profile under `root` keeps soffice away from the user's own and is removed
        // with it.
        const std::string profile = "-env:UserInstallation=file://" + (root / "soffice-profile").string();
        const std::vector<std::string> convert = {"soffice", profile, "--headless", "--convert-to", "pdf",
                                                  "--outdir", (root / "soffice").string(), file.string()};
        // The first run creates the private profile; the second is the one compared.
        auto t0 = std::chrono::steady_clock::now();
        const int first = runProgram(convert);
        const double cold = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        const int second = runProgram(convert);
        const double warm = seconds(t0);
        if (first == 0 && second == 0) {
            std::printf("%-28s %10.3f\n", "soffice --convert-to pdf", warm);
            std::printf("%-28s %10.3f\n", "  (first run, new profile)", cold);
            // Example: soffice taking 12 s warm against 3 s for the host prints 4.0 times faster;
            // the cold run is shown but not compared.
            std::printf("host is %.1f times faster than soffice\n", warm / host);
        } else {
            std::printf("soffice --convert-to pdf failed (status %d, %d)\n", first, second);
        }
    } else {
        std::printf("soffice is not installed: no comparison\n");
    }
    com::RevokeInprocClass(kNotifyClass);
    std::error_code ec;
    // Cleanup errors go into `ec` rather than being thrown, so the bench still exits 0.
    fs::remove_all(root, ec);
    return 0;
}
