// A Word document through the whole system: `corvane convert` creates the Office host's Word and
// CORVANE's converter in its own process, the converter submits the meta-job to the service,
// which a private session bus starts by activation, Word prints through the virtual printer, the
// service pairs the job with the meta-job and the builder writes the PDF, which is read back here.
// The failures a user meets end with one line and a non-zero status.

#include "CORVANE/converters/tests/WordFixtures.h"
#include "HostTestSupport.h"
#include "Installation.h"
#include "PdfContent.h"
#include "outside/office/testing/PackageBuilder.h"
#include "support/TempDir.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace corvane;
namespace readback = corvane::test::pdf;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPrinterGuid = "{BBD3CCB6-C626-4985-A741-8738323D2536}";

using test::e2e::HaveBus;
using test::e2e::Installation;
using test::e2e::Result;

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
        // The job marker is printed invisibly, off the page: it is not part of the page text,
        // and still the service found it (the PDF is there).
        EXPECT_EQ(text.find("$#guid"), std::string::npos) << text;
        EXPECT_EQ(text.find("#$"), std::string::npos) << text;
    }

    // What printing loses and the PDF keeps.
    const readback::Content content = readback::Read(pdf);
    ASSERT_EQ(content.links.size(), 5u);
    ASSERT_EQ(content.outline.size(), 3u);
    const std::pair<const char*, int> outline[] = {{"Introduction", 1}, {"Scope of this report", 2}, {"Results", 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(content.outline[i].title, outline[i].first);
        EXPECT_EQ(content.outline[i].level, outline[i].second) << outline[i].first;
    }
    EXPECT_EQ(content.outline[2].targetPage, 2);

    ASSERT_EQ(content.notes.size(), 3u);
    const readback::Note& comment = content.notes[0];
    EXPECT_EQ(comment.icon, "Comment");
    EXPECT_EQ(comment.author, "Bob Auditor");
    EXPECT_EQ(comment.text, "Check this figure against the ledger.");
    EXPECT_EQ(comment.modified.substr(0, 8), "D:202402");
    EXPECT_EQ(comment.colour, (std::vector<double>{1, 1, 0.502})); // the service's default #FFFF80
    const readback::Note& revision = content.notes[1];
    EXPECT_EQ(revision.icon, "Help");
    EXPECT_EQ(revision.author, "Cy Reviewer");
    EXPECT_EQ(revision.text, "European ");
    EXPECT_EQ(revision.colour, (std::vector<double>{0, 0, 1})); // insertions #0000FF
    const readback::Note& footnote = content.notes[2];
    EXPECT_EQ(footnote.icon, "Note");
    EXPECT_EQ(footnote.text, " Figures are unaudited.");
    EXPECT_EQ(footnote.colour, (std::vector<double>{0.502, 0.502, 0.502}));

    ASSERT_EQ(content.fields.size(), 3u);
    EXPECT_EQ(content.fields[0].name, "Name");
    EXPECT_EQ(content.fields[0].type, "/Tx");
    EXPECT_EQ(content.fields[0].value, "Jane Doe");
    EXPECT_EQ(content.fields[1].name, "Agree");
    EXPECT_EQ(content.fields[1].type, "/Btn");
    EXPECT_EQ(content.fields[1].value, "/Yes");
    EXPECT_EQ(content.fields[2].name, "Colour");
    EXPECT_EQ(content.fields[2].type, "/Ch");
    EXPECT_EQ(content.fields[2].value, "Green");
    EXPECT_EQ(content.fields[2].choices, (std::vector<std::string>{"Red", "Green", "Blue"}));

    if (!readback::HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Each link lies on the words it covers and goes where its words say.
    const readback::Link* web = nullptr;
    const readback::Link* inside = nullptr;
    for (const auto& link : content.links) {
        const std::string words = content.WordsIn(link.page, link.area);
        if (words.starts_with("example.org")) web = &link;
        if (words.starts_with("introduction")) inside = &link;
    }
    ASSERT_TRUE(web);
    EXPECT_EQ(web->uri, "https://example.org/");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->page, 2);
    EXPECT_EQ(inside->targetPage, 1);
    EXPECT_EQ(content.WordAt(1, inside->targetLeft, inside->targetTop, 6), "Introduction");
    EXPECT_EQ(content.WordsIn(1, content.links[0].area).substr(0, 12), "Introduction");
    EXPECT_EQ(content.WordsIn(1, content.links[2].area).substr(0, 7), "Results");
    EXPECT_EQ(content.links[2].targetPage, 2);
    EXPECT_EQ(content.WordAt(2, content.links[2].targetLeft, content.links[2].targetTop, 6), "Results");
    // The outline entries show their headings; the fields lie on their values; the notes'
    // icons sit at the end of the commented, changed and noted words.
    EXPECT_EQ(content.WordAt(content.outline[1].targetPage, content.outline[1].targetLeft,
                             content.outline[1].targetTop, 6),
              "Scope");
    // (The fields' appearances show the value once more over the printed one.)
    EXPECT_EQ(content.WordsIn(2, content.fields[0].area).substr(0, 8), "Jane Doe");
    EXPECT_EQ(content.WordsIn(2, content.fields[2].area).substr(0, 5), "Green");
    EXPECT_EQ(content.WordsIn(1, {comment.area.left - 20, comment.area.top, comment.area.left + 3.5,
                                  comment.area.bottom}),
              "cent");
    for (const auto& word : content.words)
        EXPECT_EQ(word.text.find("guid"), std::string::npos) << word.text;
}

namespace {

// A profile like the installed standard one with other Word settings.
std::string Profile(int id, const std::string& caption, const std::string& word) {
    return "<Profile ID=\"" + std::to_string(id) + "\" Caption=\"" + caption + "\" RO=\"0\"><MSO><Word " + word +
           "/></MSO><PDF PDFVersion=\"2\" FontsEmbed=\"1\"><Images UseDPI=\"3\"/><Info/></PDF></Profile>";
}

} // namespace

TEST(WordEndToEnd, OnlyThePrintedPagesCarryTheirStructure) {
    if (!HaveBus()) GTEST_SKIP() << "dbus-daemon is not installed";
    Installation installation;
    installation.AddProfiles(Profile(20, "Odd pages", R"(Info="0" Security="0" Pages="1" Links="3" Comments="4" Forms="2" Other="0" TOC="3")"));
    installation.Register();
    const fs::path source = installation.Root() / "five.docx";
    converters::testing::FivePages().save(source);

    // Odd pages: source pages 1, 3, 5; the comments of pages 2 and 4 are left out; the link to
    // page 5 goes to output page 3, the one to page 2 (not printed) to itself.
    const fs::path odd = installation.Root() / "odd.pdf";
    Result run = installation.Convert({source.string(), "--profile", "odd pages", "-o", odd.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;
    readback::Content content = readback::Read(odd);
    ASSERT_EQ(content.pageSizes.size(), 3u);
    ASSERT_EQ(content.links.size(), 2u);
    EXPECT_EQ(content.links[0].targetPage, 3);
    EXPECT_EQ(content.links[1].targetPage, 1);
    EXPECT_NEAR(content.links[1].targetTop, content.links[1].area.top, 0.1);
    std::vector<std::string> icons;
    for (const auto& note : content.notes)
        icons.push_back(note.icon + " " + std::to_string(note.page));
    EXPECT_EQ(icons, (std::vector<std::string>{"Note 2", "Help 3"})); // in page order
    if (readback::HavePdfToText()) {
        EXPECT_EQ(content.PageText(1).substr(0, 8), "Page one");
        EXPECT_EQ(content.PageText(2).substr(0, 10), "Page three");
        EXPECT_EQ(content.PageText(3).substr(0, 9), "Page five");
        EXPECT_EQ(content.WordsIn(1, content.links[0].area), "to the last page");
        EXPECT_EQ(content.WordAt(3, content.links[0].targetLeft, content.links[0].targetTop, 6), "Page");
    }

    // The range 5-3,1: source pages 5, 4, 3, 1 in that order, the marker on page 5.
    const fs::path range = installation.Root() / "range.pdf";
    run = installation.Convert({"--pages", "5-3,1", source.string(), "-o", range.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;
    content = readback::Read(range);
    ASSERT_EQ(content.pageSizes.size(), 4u);
    ASSERT_EQ(content.links.size(), 2u);
    EXPECT_EQ(content.links[0].page, 4);
    EXPECT_EQ(content.links[0].targetPage, 1);
    icons.clear();
    for (const auto& note : content.notes)
        icons.push_back(note.icon + " " + std::to_string(note.page));
    EXPECT_EQ(icons, (std::vector<std::string>{"Help 1", "Comment 2", "Note 3"}));
    if (readback::HavePdfToText()) {
        const char* first[] = {"Page five", "Page four", "Page three", "Page one"};
        for (int page = 1; page <= 4; ++page)
            EXPECT_EQ(content.PageText(page).find(first[page - 1]), 0u) << content.PageText(page);
    }
}

TEST(WordEndToEnd, LinksNotesAndContentsLandWhereTheyBelong) {
    if (!HaveBus()) GTEST_SKIP() << "dbus-daemon is not installed";
    Installation installation;
    installation.AddProfiles(Profile(21, "No contents", R"(Info="0" Security="0" Pages="0" Links="3" Comments="4" Forms="2" Other="0" TOC="0")"));
    installation.Register();
    const fs::path folder = installation.Root() / "docs";
    fs::create_directories(folder);
    converters::testing::WrappingLink().save(folder / "wrapping.docx");
    converters::testing::ChangesAtOneSpot().save(folder / "changes.docx");
    converters::testing::ThreeLevelContents().save(folder / "contents.docx");
    const fs::path out = installation.Root() / "out";
    fs::create_directories(out);
    Result run = installation.Convert({(folder / "wrapping.docx").string(), (folder / "changes.docx").string(),
                                       (folder / "contents.docx").string(), "-d", out.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;

    // A link that wraps: its area is its first line.
    readback::Content wrapping = readback::Read(out / "wrapping.pdf");
    ASSERT_EQ(wrapping.links.size(), 1u);
    EXPECT_EQ(wrapping.links[0].uri, "https://example.org/long");
    EXPECT_LT(wrapping.links[0].area.bottom - wrapping.links[0].area.top, 16);
    if (readback::HavePdfToText()) {
        const std::string covered = wrapping.WordsIn(1, wrapping.links[0].area);
        EXPECT_EQ(covered.find("the report"), 0u) << covered;
        EXPECT_EQ(covered.find("beyond"), std::string::npos) << covered;
    }

    // Three changes at one spot: the second icon 8 points to the right, the third not moved.
    readback::Content changes = readback::Read(out / "changes.pdf");
    ASSERT_EQ(changes.notes.size(), 3u);
    EXPECT_NEAR(changes.notes[1].area.left, changes.notes[0].area.left + 8, 0.01);
    EXPECT_NEAR(changes.notes[2].area.left, changes.notes[0].area.left, 0.01);
    EXPECT_EQ(changes.notes[0].author, "Cy");
    EXPECT_EQ(changes.notes[1].author, "Ann");
    EXPECT_EQ(changes.notes[2].author, "Bo");

    // A three-level table of contents: the outline follows its levels and its entries link to
    // the headings; a link to a bookmark that is gone points to itself.
    readback::Content contents = readback::Read(out / "contents.pdf");
    std::vector<std::string> outline;
    for (const auto& entry : contents.outline)
        outline.push_back(std::to_string(entry.level) + " " + entry.title + " p" + std::to_string(entry.targetPage));
    EXPECT_EQ(outline, (std::vector<std::string>{"1 Overview p1", "2 Background p1", "3 Earlier work p2",
                                                 "1 Results p2"}));
    ASSERT_EQ(contents.links.size(), 5u);
    EXPECT_EQ(contents.links[4].targetPage, contents.links[4].page);
    if (readback::HavePdfToText()) {
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(contents.WordAt(contents.links[i].targetPage, contents.links[i].targetLeft,
                                      contents.links[i].targetTop, 6),
                      contents.outline[i].title.substr(0, contents.outline[i].title.find(' ')));
    }

    // With the table of contents' value 0: neither outline entries nor links from its entries,
    // even with internal links on.
    const fs::path none = installation.Root() / "none.pdf";
    run = installation.Convert({(folder / "contents.docx").string(), "--profile", "No contents", "-o",
                                none.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;
    contents = readback::Read(none);
    EXPECT_TRUE(contents.outline.empty());
    EXPECT_EQ(contents.links.size(), 1u);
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
