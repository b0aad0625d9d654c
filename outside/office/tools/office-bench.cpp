// office-bench: opens, lays out and prints a generated workbook of 50 sheets with 20,000 cells
// and a generated presentation of 200 slides through the Excel and PowerPoint hosts, and prints
// the time and the peak resident memory of each stage; when `soffice` is installed it also times
// LibreOffice's conversion of the same files to PDF, side by side. (word-bench does the same for
// the Word host.)
//
//     office-bench [--sheets N] [--slides N] [--keep FOLDER]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "outside/office/OfficeHost.h"
#include "outside/office/testing/PackageBuilder.h"
#include "outside/office/testing/PrintedPages.h"
#include "platform/com/Automation.h"
#include "platform/shell/RunProgram.h"
#include "platform/text/Utf16.h"

namespace fs = std::filesystem;
using namespace corvane;
using com::Variant;
using office::testing::PackageBuilder;

namespace {

// Elapsed wall time since `since`, on the steady clock so clock changes do not skew it.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// On Linux ru_maxrss is in kilobytes, hence the division by 1024. It is a process-wide high-water
// mark, so each stage's figure includes all earlier stages.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// 400 cells a sheet (20 rows of 20 columns): numbers in three formats, text, a link and a comment.
PackageBuilder workbook(int sheets)
{
    std::vector<std::string> parts;
    for (int s = 0; s < sheets; ++s) {
        std::string data = R"(<cols><col min="1" max="1" width="24" customWidth="1"/></cols><sheetData>)";
        for (int r = 1; r <= 20; ++r) {
            data += "<row r=\"" + std::to_string(r) + "\">";
            for (int c = 1; c <= 20; ++c) {
                // A single letter from 'A' covers columns 1 to 20 here (A to T).
                const std::string ref = std::string(1, char('A' + c - 1)) + std::to_string(r);
                // Column A holds numbered text: sheet 2, row 5 reads "Item 45 of the list". The
                // other cells use style c % 3, one of the three cellXfs, with value (r*37 + c*11 +
                // s) % 9973 * 1.25; for r=1, c=2, s=0 that is 59 * 1.25 = 73.75.
                if (c == 1)
                    data += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Item " + std::to_string(s * 20 + r) + " of the list</t></is></c>";
                else
                    data += "<c r=\"" + ref + "\" s=\"" + std::to_string(c % 3) + "\"><v>" + std::to_string((r * 37 + c * 11 + s) % 9973 * 1.25) + "</v></c>";
            }
            data += "</row>";
        }
        // In the footer, &amp; stands for the & that the footer codes need once the XML is parsed.
        data += R"(</sheetData><hyperlinks><hyperlink ref="A3" location="Sheet1!A1"/></hyperlinks>)"
                R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
                R"(<headerFooter><oddFooter>&amp;CPage &amp;P of &amp;N</oddFooter></headerFooter>)";
        parts.push_back(data);
    }
    PackageBuilder b = PackageBuilder::workbook(parts);
    // Supplies the three cell formats that the s="0".."2" attributes refer to.
    b.addPart("/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
              std::string("<styleSheet ") + office::testing::kSheetNamespaces +
                  R"(><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
                  R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
                  R"(<borders count="1"><border/></borders><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="4"/><xf numFmtId="10"/></cellXfs></styleSheet>)");
    // The target is relative to /xl, so it resolves to /xl/styles.xml.
    b.addRelationship("/xl/workbook.xml", "rIdStyles", "styles", "styles.xml");
    return b;
}

// Each slide has a title, five bulleted 24-point paragraphs and a linked line.
PackageBuilder presentation(int slides)
{
    std::vector<std::string> parts;
    for (int s = 1; s <= slides; ++s) {
        const std::string n = std::to_string(s);
        std::string body;
        for (int p = 0; p < 5; ++p)
            body += R"(<a:p><a:pPr marL="342900" indent="-342900"><a:buChar char="&#8226;"/></a:pPr><a:r><a:rPr sz="2400"/><a:t>Point )" +
                    std::to_string(p + 1) + " of slide " + n + ": revenue grew in every region this quarter</a:t></a:r></a:p>";
        body += R"(<a:p><a:r><a:rPr sz="2000"><a:hlinkClick r:id="rIdWeb"/></a:rPr><a:t>Details online</a:t></a:r></a:p>)";
        parts.push_back(
            R"(<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)"
            R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr>)"
            R"(<p:spPr><a:xfrm><a:off x="457200" y="274638"/><a:ext cx="8229600" cy="1143000"/></a:xfrm></p:spPr>)"
            R"(<p:txBody><a:bodyPr anchor="ctr"/><a:p><a:r><a:rPr sz="4000"/><a:t>Results, part )" + n +
            R"(</a:t></a:r></a:p></p:txBody></p:sp><p:sp><p:nvSpPr><p:cNvPr id="3" name="Body"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>)"
            R"(<p:spPr><a:xfrm><a:off x="457200" y="1600200"/><a:ext cx="8229600" cy="4525963"/></a:xfrm></p:spPr><p:txBody><a:bodyPr/>)" +
            body + "</p:txBody></p:sp></p:spTree></p:cSld>");
    }
    PackageBuilder b = PackageBuilder::presentation(parts);
    // Relationship ids are scoped to their source part, so every slide needs its own rIdWeb, all
    // pointing at the same external address.
    for (int s = 1; s <= slides; ++s)
        b.addRelationship("/ppt/slides/slide" + std::to_string(s) + ".xml", "rIdWeb", "hyperlink", "https://example.com/", true);
    return b;
}

// Times in seconds; peaks in megabytes, each cumulative up to the end of its stage.
struct Stages {
    double open = 0, layout = 0, print = 0;
    long openPeak = 0, layoutPeak = 0, printPeak = 0;
    int pages = 0;
};

void report(const char* what, const Stages& s)
{
    std::printf("%s: %d pages printed\n", what, s.pages);
    std::printf("  %-26s %10s %10s\n", "stage", "seconds", "peak MB");
    std::printf("  %-26s %10.3f %10ld\n", "open", s.open, s.openPeak);
    std::printf("  %-26s %10.3f %10ld\n", "layout", s.layout, s.layoutPeak);
    std::printf("  %-26s %10.3f %10ld\n", "print", s.print, s.printPeak);
    // The total row shows printPeak, because the peak never falls and print is the last stage.
    std::printf("  %-26s %10.3f %10ld\n", "open + layout + print", s.open + s.layout + s.print, s.printPeak);
}

// LibreOffice's conversion of `file` to PDF; the second of two runs (the first makes the private
// profile); negative when it fails.
double soffice(const fs::path& file, const fs::path& root)
{
    // The private profile under root keeps soffice away from the user's own profile; the first,
    // untimed run creates it.
    const std::vector<std::string> convert = {"soffice", "-env:UserInstallation=file://" + (root / "profile").string(),
                                              "--headless", "--convert-to", "pdf", "--outdir",
                                              (root / "soffice").string(), file.string()};
    platform::RunOptions options;
    options.timeout = std::chrono::minutes(10);
    platform::runProgram(convert, options);
    const auto t = std::chrono::steady_clock::now();
    const platform::RunResult r = platform::runProgram(convert, options);
    // -1 marks failure, and main prints a ratio only for positive times.
    return r.exitStatus == 0 ? seconds(t) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    int sheets = 50, slides = 200;
    fs::path keep;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--sheets") && i + 1 < argc) {
            // atoi returns 0 for non-numeric text, which the max turns into 1.
            sheets = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--slides") && i + 1 < argc) {
            slides = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::fprintf(stderr, "usage: office-bench [--sheets N] [--slides N] [--keep FOLDER]\n"
                                 "Times the Excel host opening, paginating and printing a generated workbook\n"
                                 "of N sheets (50) of 400 cells, and the PowerPoint host doing the same for a\n"
                                 "generated presentation of N slides (200), beside soffice --convert-to pdf\n"
                                 "when it is installed. Prints seconds and peak memory per stage.\n");
            // --help exits with 0; any other unknown or incomplete argument exits with 2.
            return !std::strcmp(argv[i], "--help") ? 0 : 2;
        }
    }
    // Created before any host so that its registry and spool redirections are in place when the
    // hosts start.
    office::testing::TestPrinter printer("Bench PDF");
    const fs::path root = fs::temp_directory_path() / ("office-bench-" + std::to_string(getpid()));
    // With --keep, the generated files go to FOLDER and survive the final remove_all; the soffice
    // profile and output still go under root.
    const fs::path folder = keep.empty() ? root : keep;
    fs::create_directories(folder);
    const fs::path book = folder / "bench-workbook.xlsx", deck = folder / "bench-slides.pptx";
    workbook(sheets).save(book);
    presentation(slides).save(deck);
    std::printf("workbook: %s (%d sheets, %d cells, %ju bytes)\n", book.c_str(), sheets, sheets * 400,
                static_cast<uintmax_t>(fs::file_size(book)));
    std::printf("presentation: %s (%d slides, %ju bytes)\n", deck.c_str(), slides, static_cast<uintmax_t>(fs::file_size(deck)));

    Stages excel;
    {
        // The block scope releases the application and workbook before the presentation stage
        // begins.
        Variant app(office::CreateApplication(office::DocumentKind::Excel));
        auto t = std::chrono::steady_clock::now();
        Variant wb = com::CallMethod(com::GetProperty(app.dispatch(), u"Workbooks").dispatch(), u"Open", {},
                                     {{u"FileName", platform::toUtf16(book.string())}, {u"ReadOnly", Variant(int32_t(1))}});
        excel.open = seconds(t);
        excel.openPeak = peakMegabytes();
        // Layout: every sheet's page breaks, as a page model asks for them.
        t = std::chrono::steady_clock::now();
        Variant all = com::GetProperty(wb.dispatch(), u"Sheets");
        const int count = com::GetProperty(all.dispatch(), u"Count").ToI4();
        for (int s = 1; s <= count; ++s) {
            Variant sheet = com::GetProperty(all.dispatch(), u"Item", {Variant(int32_t(s))});
            com::GetProperty(com::GetProperty(sheet.dispatch(), u"HPageBreaks").dispatch(), u"Count");
            com::GetProperty(com::GetProperty(sheet.dispatch(), u"VPageBreaks").dispatch(), u"Count");
        }
        excel.layout = seconds(t);
        excel.layoutPeak = peakMegabytes();
        t = std::chrono::steady_clock::now();
        com::CallMethod(wb.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", Variant(printer.name())}});
        excel.print = seconds(t);
        excel.printPeak = peakMegabytes();
        // back() is the newest job, the one just printed; its page-file count is the number of
        // pages.
        excel.pages = int(printer.jobFiles().back().size());
    }
    Stages ppt;
    {
        Variant app(office::CreateApplication(office::DocumentKind::PowerPoint));
        auto t = std::chrono::steady_clock::now();
        Variant p = com::CallMethod(com::GetProperty(app.dispatch(), u"Presentations").dispatch(), u"Open", {},
                                    {{u"FileName", platform::toUtf16(deck.string())}, {u"WithWindow", Variant(int32_t(0))}});
        ppt.open = seconds(t);
        ppt.openPeak = peakMegabytes();
        // Layout: the bounds of every text frame, as the link walk asks for them.
        t = std::chrono::steady_clock::now();
        Variant all = com::GetProperty(p.dispatch(), u"Slides");
        const int count = com::GetProperty(all.dispatch(), u"Count").ToI4();
        for (int s = 1; s <= count; ++s) {
            Variant shapes = com::GetProperty(com::GetProperty(all.dispatch(), u"Item", {Variant(int32_t(s))}).dispatch(), u"Shapes");
            // Count is read again on every iteration, as part of the timed layout work.
            for (int k = 1; k <= com::GetProperty(shapes.dispatch(), u"Count").ToI4(); ++k) {
                Variant range = com::GetProperty(com::GetProperty(com::GetProperty(shapes.dispatch(), u"Item", {Variant(int32_t(k))}).dispatch(),
                                                                  u"TextFrame").dispatch(),
                                                 u"TextRange");
                com::GetProperty(range.dispatch(), u"BoundHeight");
            }
        }
        ppt.layout = seconds(t);
        ppt.layoutPeak = peakMegabytes();
        t = std::chrono::steady_clock::now();
        // The printer is set on PrintOptions, because PrintOut here is called with no arguments.
        com::PutProperty(com::GetProperty(p.dispatch(), u"PrintOptions").dispatch(), u"ActivePrinter", Variant(printer.name()));
        com::CallMethod(p.dispatch(), u"PrintOut");
        ppt.print = seconds(t);
        ppt.printPeak = peakMegabytes();
        ppt.pages = int(printer.jobFiles().back().size());
    }
    report("Excel host, workbook", excel);
    report("PowerPoint host, presentation", ppt);

    // soffice is timed only when it is found on PATH.
    if (!platform::findOnPath("soffice").empty()) {
        const double bookSeconds = soffice(book, root);
        const double deckSeconds = soffice(deck, root);
        std::printf("soffice --convert-to pdf: workbook %.3f s, presentation %.3f s\n", bookSeconds, deckSeconds);
        if (bookSeconds > 0)
            std::printf("Excel host is %.1f times faster than soffice\n", bookSeconds / (excel.open + excel.layout + excel.print));
        if (deckSeconds > 0)
            std::printf("PowerPoint host is %.1f times faster than soffice\n", deckSeconds / (ppt.open + ppt.layout + ppt.print));
    } else {
        std::printf("soffice is not installed: no comparison\n");
    }
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing at exit.
    fs::remove_all(root, ec);
    return 0;
}
