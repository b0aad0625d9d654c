// The PDF builder end to end: pages printed to the virtual printer, a meta-job with every section,
// the command-line front end, and the file checked with qpdf, pdftotext and read back.

#include "shared/metajob/PasswordBlock.h"
#include "corvane-conv/tests/ConvFixtures.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

// Declared here because posix_spawnp takes the environment explicitly; passing `environ` lets each
// tool inherit this process's variables, including the LSAN_OPTIONS set by the ScopedEnv below.
extern char** environ;

using namespace corvane;
using namespace corvane::conv::testing;

namespace {

// Runs `args` and returns its exit status and standard output.
std::pair<int, std::string> runTool(std::vector<std::string> args) {
    // The child's standard output becomes the pipe's write end; if no pipe can be made, the result
    // is -1 with empty output and nothing is spawned.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {-1, {}};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end is duplicated onto descriptor 1 in the child, and the child's copy of the read
    // end is closed so that only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // The spawnp variant searches PATH, so "qpdf" and "pdftotext" can be given by name; `args` is
    // taken by value so that data() yields the mutable char pointers argv needs.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end before reading, or read would never see end of file
    // while a writer stays open in this process.
    close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    // Reads in 4096-byte chunks until end of file (0) or an error (-1).
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    // A failed spawn means there is no child to wait for, so -1 is returned with whatever was
    // read, which is nothing.
    if (spawned != 0) return {-1, out};
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 instead of an exit code, so a check for status 0 still
    // fails.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, out};
}

// Each byte becomes two uppercase hex digits; for example {0x0A, 0xFF} gives "0AFF". The 3-byte
// buffer holds both digits plus the terminator.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}

} // namespace

TEST(ConvEndToEnd, SpooledJobAndFullMetaJobThroughTheFrontEnd) {
    test::TempDir dir;
    // Three printed pages: text, an area that is a link, an area that is a form field.
    vesk::VirtualPrinter printer("{0F6B1A2C-3D4E-4F50-8A9B-C0D1E2F3A4B5}",
                                 vesk::SpoolFolder(dir / "spool"));
    // The job is named at Start; Finish returns its id as UTF-16, which is converted to UTF-8 for
    // the lookup below.
    auto printing = printer.Start("Annual report.doc");
    printing->AddPage(
        makePage(612, 792, {{72, 72, u"Annual report"}, {72, 300, u"See chapter two"}}));
    printing->AddPage(makePage(612, 792, {{72, 72, u"Chapter two"}, {72, 200, u"Name:"}}));
    printing->AddPage(makePage(612, 792, {{72, 72, u"Appendix"}}));
    const std::string id = platform::toUtf8(printing->Finish());
    // The job is found again through a fresh SpoolFolder on the same path, so the front end is
    // given what actually reached the disk.
    auto job = vesk::SpoolFolder(dir / "spool").findJob(id);
    ASSERT_TRUE(job);

    const std::string output = (dir / "Annual report.pdf").string();
    // The outline check below expects the Order="2" bookmark nested under the Order="1" bookmark
    // before it. It also expects the two-character escape \r in the comment title to arrive as a
    // real carriage return, and the two FormType="2" entries sharing the name Field_0 to read back
    // under that one name.
    const std::string meta =
        "<DocumentProperties Title=\"Annual report\" Author=\"Ann Author\" Subject=\"Results\" "
        "Keywords=\"annual\" "
        "Creator=\"Word\" Producer=\"corvane\"/>"
        "<Security OpenPassword=\"" +
        hex(EncipherPassword(u"open sesame")) + "\" WritePassword=\"" +
        hex(EncipherPassword(u"owner")) +
        "\"/>"
        "<PageSize Width=\"612.000\" Height=\"792.000\"/>"
        "<Links><Link ToURL=\"0\">" +
        position("Destination", 2, 72, 72, 72, 72) + position("Location", 1, 72, 290, 200, 310) +
        "</Link>"
        "<Link ToURL=\"1\" URL=\"https://example.org/report\"><Destination/>" +
        position("Location", 3, 72, 62, 160, 82) +
        "</Link></Links>"
        "<Bookmarks><Bookmark ToURL=\"0\" Title=\"Annual report\" Order=\"1\">" +
        position("Destination", 1, 0, 0, 0, 0) +
        "</Bookmark>"
        "<Bookmark ToURL=\"0\" Title=\"Chapter two\" Order=\"2\">" +
        position("Destination", 2, 72, 72, 72, 72) +
        "</Bookmark>"
        "<Bookmark ToURL=\"0\" Title=\"Appendix\" Order=\"1\">" +
        position("Destination", 3, 72, 72, 72, 72) +
        "</Bookmark></Bookmarks>"
        "<Comments Color=\"#FFCC00\"><Comment Author=\"Bob\" Title=\"Check this\\rfigure\" "
        "Date=\"38000.500\">" +
        position("Location", 1, 300, 72, 315, 87) +
        "</Comment></Comments>"
        "<Revisions><Revision Author=\"Cy\" Title=\"Inserted: two\" Date=\"39120.484\" "
        "Color=\"#0000FF\">" +
        position("Location", 2, 300, 72, 315, 87) +
        "</Revision></Revisions>"
        "<Footnotes Color=\"#00FF00\"><Footnote Title=\"1 A footnote\">" +
        position("Location", 3, 300, 72, 315, 87) +
        "</Footnote></Footnotes>"
        "<FormFields><FormField FormType=\"3\" Name=\"Name\" Caption=\"Jane Doe\" Help=\"Your "
        "name\">" +
        position("Location", 2, 120, 190, 300, 210) +
        "</FormField>"
        "<FormField FormType=\"2\" Name=\"Field_0\" ExportValue=\"0\" Value=\"0\">" +
        position("Location", 2, 120, 230, 132, 242) +
        "</FormField>"
        "<FormField FormType=\"2\" Name=\"Field_0\" ExportValue=\"1\" Value=\"1\">" +
        position("Location", 2, 140, 230, 152, 242) +
        "</FormField>"
        "<FormField FormType=\"1\" Name=\"Agree\" Value=\"1\">" +
        position("Location", 2, 120, 260, 132, 272) +
        "</FormField>"
        "</FormFields>";
    // The checks below expect this setting group to produce PDF 1.4 and a linearized file.
    const std::string pdfSettings =
        "FontsEmbed=\"1\" PDFVersion=\"1\" OptimizeForWeb=\"1\" WatermarksEnabled=\"1\"";
    // The Security KeySize is checked below as encryption revision 3. The thumbnail and watermark
    // settings are checked as a /Thumb stream and one /Watermark annotation on each page.
    const std::string pdfChildren =
        "<Images Compression=\"0\" Quality=\"75\" ReduceSize=\"0\"/><PageThubnails Enabled=\"1\" "
        "Size=\"64\"/>"
        "<Security KeySize=\"1\" Perm=\"2564\"/>"
        "<Watermark Type=\"0\" Text=\"DRAFT\" ApplyType=\"0\" Rotation=\"45\" HorAlignment=\"30\" "
        "VertAlignment=\"40\" "
        "Transparency=\"70\"><Font Name=\"DejaVu Sans\" Size=\"36\" Weight=\"700\" "
        "Color=\"#C0C0C0\"/>"
        "<WMPlaceHolders><WMTitle Caption=\"&lt;Title&gt;\"/></WMPlaceHolders></Watermark>";
    // The meta, PDF settings and PDF children are combined into one meta-job file, whose path is
    // passed to the front end.
    const auto metaFile = dir.write("meta job.xml", metaJob(meta, pdfSettings, pdfChildren));

    // Under the leak checker, the font libraries' process-wide caches are not the front end's.
    test::ScopedEnv leaks("LSAN_OPTIONS",
                          "suppressions=" CORVANE_CONV_LEAK_SUPPRESSIONS ":print_suppressions=0");
    // The front end is given the output path, the meta-job file and the spooled job's folder; its
    // standard output is kept for the failure message.
    auto [status, said] =
        runTool({CORVANE_CONV_CLI, "-o", output, metaFile.string(), job->folder.string()});
    ASSERT_EQ(status, 0) << said;

    // The file is encrypted, so qpdf needs the open password to check its streams; both its exit
    // status and its success line are required.
    auto [checkStatus, checkOut] = runTool({"qpdf", "--check", "--password=open sesame", output});
    EXPECT_EQ(checkStatus, 0) << checkOut;
    EXPECT_NE(checkOut.find("No syntax or stream encoding errors"), std::string::npos) << checkOut;

    // The "-" output makes pdftotext write to standard output, which runTool captures; -upw
    // supplies the user password.
    auto [textStatus, text] = runTool({"pdftotext", "-upw", "open sesame", output, "-"});
    EXPECT_EQ(textStatus, 0);
    for (const char* expected :
         {"Annual report", "See chapter two", "Chapter two", "Name:", "Appendix"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;

    SavedPdf saved(output, "open sesame");
    ASSERT_EQ(saved.pages().size(), 3u);
    EXPECT_EQ(saved.outline(), "Annual report(Chapter two),Appendix");
    EXPECT_EQ(saved.pdf().getPDFVersion(), "1.4");
    EXPECT_TRUE(saved.pdf().isLinearized());
    // isEncrypted fills in R and P through its reference arguments.
    int R = 0, P = 0;
    ASSERT_TRUE(saved.pdf().isEncrypted(R, P));
    EXPECT_EQ(R, 3);
    EXPECT_TRUE(saved.pdf().allowPrintHighRes());
    EXPECT_FALSE(saved.pdf().allowModifyOther());
    QPDFObjectHandle info = saved.pdf().getTrailer().getKey("/Info");
    EXPECT_EQ(conv::testing::text(info.getKey("/Title")), "Annual report");
    EXPECT_EQ(conv::testing::text(info.getKey("/Author")), "Ann Author");

    // Page indices here count from 0, so the expected destination index of 1 is the second printed
    // page, as in the first Link's Destination.
    auto links = saved.annotations(0, "/Link");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(saved.pageIndexOf(links[0].getKey("/Dest").getArrayItem(0)), 1);
    ASSERT_EQ(saved.annotations(2, "/Link").size(), 1u);
    EXPECT_EQ(saved.annotations(2, "/Link")[0].getKey("/A").getKey("/URI").getStringValue(),
              "https://example.org/report");
    // The meta puts the comment on page 1, the revision on page 2 and the footnote on page 3; each
    // is expected as one /Text note with its own icon.
    const std::array<const char*, 3> icons = {"/Comment", "/Help", "/Note"};
    for (size_t page = 0; page < 3; ++page) {
        auto notes = saved.annotations(page, "/Text");
        ASSERT_EQ(notes.size(), 1u) << page;
        EXPECT_EQ(notes[0].getKey("/Name").getName(), icons[page]);
        EXPECT_EQ(saved.annotations(page, "/Watermark").size(), 1u) << page;
        EXPECT_TRUE(saved.pages()[page].getKey("/Thumb").isStream()) << page;
    }
    EXPECT_EQ(conv::testing::text(saved.annotations(0, "/Text")[0].getKey("/Contents")),
              "Check this\rfigure");
    // The meta's numeric Date is expected as this PDF date string in the note's /M.
    EXPECT_EQ(saved.annotations(0, "/Text")[0].getKey("/M").getStringValue(), "D:20040114120000");

    // Fields are keyed by /T, so fields sharing a name count once. The size of 3 holds whether the
    // two Field_0 buttons are read as one field or as two.
    std::map<std::string, QPDFObjectHandle> fields;
    for (auto& f : saved.fields())
        fields[conv::testing::text(f.getKey("/T"))] = f;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(conv::testing::text(fields["Name"].getKey("/V")), "Jane Doe");
    // The option group's value is expected to be the ExportValue of the button whose Value is "1".
    EXPECT_EQ(fields["Field_0"].getKey("/V").getName(), "/1");
    EXPECT_EQ(fields["Agree"].getKey("/V").getName(), "/Yes");
}
