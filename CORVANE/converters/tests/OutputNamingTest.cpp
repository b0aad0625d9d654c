// The PDF path: proposed from the document, adjusted by the file-name settings, checked before
// printing.

#include "CORVANE/converters/FileNameSettings.h"
#include "CORVANE/converters/OutputNaming.h"
#include "CORVANE/converters/ProgressSink.h"
#include "ConverterFixtures.h"
#include "platform/paths/Paths.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

using namespace corvane;
using namespace corvane::converters;
using namespace corvane::converters::testing;

namespace {

struct Naming : ::testing::Test {
    test::TempDir home;
    test::ScopedEnv homeVariable{"HOME", home.path().string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").string()};
    std::string documents = (home / "Documents").string();

    std::unique_ptr<FileNameSettings> Settings(const std::string& attributes) {
        auto settings = std::make_unique<FileNameSettings>();
        settings->LoadText("<FileNameSettings " + attributes + "/>");
        return settings;
    }
    static std::string Utf8(const std::u16string& text) { return platform::toUtf8(text); }
};

class AskingSink : public ProgressSink {
public:
    std::vector<std::u16string> answers;
    int asked = 0;
    bool Step(double) override { return true; }
    bool Tick() override { return true; }
    void BeginImport() override {}
    void BeginPrint() override {}
    void Finish() override {}
    bool AskOtherPath(std::u16string& path) override {
        if (static_cast<size_t>(asked) >= answers.size()) return false;
        path = answers[asked++];
        return true;
    }
};

} // namespace

TEST_F(Naming, DocumentPathsFollowWhatOfficeReports) {
    EXPECT_EQ(DocumentPath(u"", u"Document1", u".doc"), u"Document1.doc");
    EXPECT_EQ(DocumentPath(u"C:\\Docs", u"Report", u".doc"), u"C:\\Docs\\Report.doc");
    EXPECT_EQ(DocumentPath(u"C:\\", u"Report.docx", u".doc"), u"C:\\Report.docx");
    EXPECT_EQ(DocumentPath(u"/home/u/docs", u"a.b.xls", u".xls"), u"/home/u/docs\\a.b.xls");
    EXPECT_EQ(DefaultPdfPath(u"", u"Document1"), u"Document1.pdf");
    EXPECT_EQ(DefaultPdfPath(u"C:\\Docs", u"Report.docx"), u"C:\\Docs\\Report.pdf");
    EXPECT_EQ(DefaultPdfPath(u"C:\\Docs", u"Report"), u"C:\\Docs\\Report.pdf");
}

TEST_F(Naming, AdjustPutsThePdfWhereTheSettingsSay) {
    const std::u16string dir = platform::toUtf16(documents);
    // No settings: the documents folder becomes the PDF directory (and is made).
    auto none = Settings("");
    EXPECT_EQ(none->PdfDirectoryText(), documents);
    EXPECT_TRUE(std::filesystem::is_directory(documents));
    // A never-saved document has no folder: into the PDF directory.
    EXPECT_EQ(AdjustPdfPath(DefaultPdfPath(u"", u"Document1"), *none), dir + u"\\Document1.pdf");
    // Beside the document, except for a network share.
    EXPECT_EQ(AdjustPdfPath(u"/srv/docs\\Report.pdf", *none), u"/srv/docs\\Report.pdf");
    EXPECT_EQ(AdjustPdfPath(u"\\\\server\\share\\Report.pdf", *none), dir + u"\\Report.pdf");
    // Always the PDF directory; a directory that does not exist gives the documents folder.
    const std::string other = home.path().string();
    EXPECT_EQ(AdjustPdfPath(u"/srv/docs\\Report.pdf", *Settings("PathForPDF=\"1\" PathForPDFDirectory=\"" + other + "\"")),
              platform::toUtf16(other) + u"\\Report.pdf");
    EXPECT_EQ(AdjustPdfPath(u"/srv\\R.pdf", *Settings("PathForPDF=\"1\" PathForPDFDirectory=\"/no/such\"")),
              dir + u"\\R.pdf");
    // A GUID as the name.
    const std::string guid = Utf8(AdjustPdfPath(u"/srv/docs\\Report.pdf", *Settings("PDFFileName=\"1\"")));
    EXPECT_TRUE(std::regex_match(guid, std::regex(R"(/srv/docs\\\{[0-9A-F-]{36}\}\.pdf)"))) << guid;
}

TEST_F(Naming, AnExistingPdfGetsOneTimeStamp) {
    UseRepositoryTexts(); // DateFormat %Y-%m-%d_%H-%M
    const std::string folder = home.path().string();
    home.write("Report.pdf", "old");
    const std::u16string existing = platform::toUtf16(folder) + u"\\Report.pdf";
    auto keep = Settings("PDFExists=\"1\"");
    const std::string stamped = Utf8(AdjustPdfPath(existing, *keep));
    EXPECT_TRUE(std::regex_match(stamped, std::regex(folder + R"(\\Report\(\d{4}-\d\d-\d\d_\d\d-\d\d\)\.pdf)")))
        << stamped;
    // The stamped name is not checked again, so a second run gives the same name.
    home.write(std::filesystem::path(platform::nativePath(stamped)).filename().string(), "x");
    EXPECT_EQ(Utf8(AdjustPdfPath(existing, *keep)), stamped);
    EXPECT_EQ(AdjustPdfPath(platform::toUtf16(folder) + u"\\New.pdf", *keep), platform::toUtf16(folder) + u"\\New.pdf");
    // A GUID name first; it does not exist, so no stamp.
    const std::string both = Utf8(AdjustPdfPath(existing, *Settings("PDFFileName=\"1\" PDFExists=\"1\"")));
    EXPECT_EQ(both.find('('), std::string::npos) << both;
}

TEST_F(Naming, UnwritablePdfPathsAreAskedForAgainOrRefused) {
    const std::u16string good = platform::toUtf16((home / "out.pdf").string());
    const std::u16string noFolder = platform::toUtf16((home / "missing" / "out.pdf").string());
    const std::u16string folderPath = platform::toUtf16(home.path().string());
    EXPECT_EQ(EnsureWritable(good, nullptr), good);

    AskingSink sink;
    sink.answers = {folderPath, good};
    EXPECT_EQ(EnsureWritable(noFolder, &sink), good);
    EXPECT_EQ(sink.asked, 2);
    try {
        EnsureWritable(noFolder, nullptr);
        ADD_FAILURE() << "accepted a path in a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(Utf8(noFolder)), std::string::npos) << e.what();
    }
    // An existing PDF is checked, not emptied: the new one replaces it only when complete.
    home.write("out.pdf", "the old PDF");
    EXPECT_EQ(EnsureWritable(good, nullptr), good);
    EXPECT_EQ(test::readFile(home / "out.pdf"), "the old PDF");
}

TEST_F(Naming, SettingsTellTheirListenersAndTravelAsText) {
    auto settings = Settings("PathForPDF=\"1\" PathForPDFDirectory=\"/x\"");
    std::vector<std::string> told;
    settings->AddDirectoryListener([&](const std::string& d) { told.push_back(d); });
    settings->SetPdfDirectory("/y");
    settings->SetPdfExists(true);
    EXPECT_EQ(told, std::vector<std::string>{"/y"});
    FileNameSettings copy;
    copy.LoadText(settings->ToText());
    EXPECT_TRUE(copy.PathForPdf());
    EXPECT_TRUE(copy.PdfExists());
    EXPECT_FALSE(copy.PdfFileName());
    EXPECT_EQ(copy.PdfDirectoryText(), "/y");
    // Something that is not the settings element gives empty settings.
    copy.LoadText("<Other PathForPDF=\"1\"/>");
    EXPECT_FALSE(copy.PathForPdf());
}
