// A whole Word run without dialogs, as `corvane convert` drives it: open, prepare, collect,
// check the output path, submit to the service, print with the marker, put everything back.

#include "CORVANE/converters/ConverterClasses.h"
#include "CORVANE/converters/UnattendedConversion.h"
#include "ConverterFixtures.h"
#include "FakeOffice.h"
#include "corvane-conv/MetaJobReader.h"
#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <regex>

using namespace corvane;
using namespace corvane::converters;
using namespace corvane::converters::testing;

namespace {

// Stands in for the caller's progress display: it records each phase text and each chosen output
// path, and counts Position calls. Cancelled compares that count with cancelAfter; with
// cancelAfter = 2 it answers false after 0, 1 and 2 positions and true from the third position on.
class CountingProgress : public UnattendedProgress {
public:
    std::vector<std::u16string> phases;
    std::vector<std::u16string> outputs;
    int positions = 0;
    int cancelAfter = -1; // positions before Cancelled answers true; -1 never
    void Phase(const std::u16string& text) override { phases.push_back(text); }
    void Position(int) override { ++positions; }
    bool Cancelled() override { return cancelAfter >= 0 && positions > cancelAfter; }
    void OutputChosen(const std::u16string& path) override { outputs.push_back(path); }
};

// Each test gets a fresh temporary folder holding a one-byte Report.docx as the source, with the
// expected PDF path beside it in the same folder.
struct WordRun : ::testing::Test {
    test::TempDir folder;
    // source and pdf are built from folder, so folder must stay declared above them, because
    // members are initialised in declaration order.
    std::u16string source = platform::toUtf16(folder.write("Report.docx", "x").string());
    std::u16string pdf = platform::toUtf16((folder / "Report.pdf").string());
    FakeService service;
    CountingProgress progress;
    UnattendedOptions options;
    UnattendedReport report;

    // The failures test calls SetUp again for each case, so whatever SetUp sets is restored there;
    // the service state and cancelAfter are not touched here and are reset by that loop.
    void SetUp() override {
        UseRepositoryTexts();
        UseProfile(R"(Info="0" Security="0" Pages="0" Other="0")");
        options.outputPath = pdf;
        options.progress = &progress;
    }

    // Builds a new converter from its class id for every call and converts through its unattended
    // interface. The same report object is passed to every call in a test.
    com::HRESULT Run(FakeWord& word) {
        auto converter = MakeConverter(kClsidWordConverter);
        auto unattended = com::QueryInterface<IUnattendedConverter>(converter);
        return unattended->ConvertUnattended(word.application.get(), 0, source, options, report);
    }
};

} // namespace

TEST_F(WordRun, SubmitsTheMetaJobThenPrintsWithTheMarkerAndPutsWordBack) {
    FakeWord word;
    size_t submittedWhenPrinted = 0;
    // Records how many meta-jobs the service already held when printing began, and keeps each
    // named argument. Named arguments sit at the end of args, so with 5 arguments and 3 names, the
    // names map to args 2, 3 and 4.
    word.document->On(u"PrintOut", [&](std::vector<com::Variant>& args, const std::vector<std::u16string>& names) {
        submittedWhenPrinted = service.state->metaJobs.size();
        for (size_t i = 0; i < names.size(); ++i)
            word.printed[names[i]] = args[args.size() - names.size() + i];
        return com::Variant();
    });
    ASSERT_EQ(Run(word), com::S_OK);
    EXPECT_TRUE(report.submitted) << report.error;
    EXPECT_EQ(report.pdfPath, pdf);
    EXPECT_EQ(submittedWhenPrinted, 1u); // the service holds the meta-job before the print job
    ASSERT_EQ(service.state->metaJobs.size(), 1u);
    const auto& [guid, text] = service.state->metaJobs[0];
    // The marker is "$#guid{", 36 hex digits or hyphens, then "}#$".
    EXPECT_TRUE(std::regex_match(platform::toUtf8(guid), std::regex(R"(\$#guid\{[0-9A-F-]{36}\}#\$)")));
    EXPECT_EQ(word.typed, guid); // the marker went into the text box on page 1

    conv::CMetaJobReader reader(text);
    EXPECT_EQ(reader.GetOutputPath(), pdf);
    EXPECT_EQ(reader.GetDocumentProperties().title, u"The title");
    EXPECT_EQ(reader.GetDocumentProperties().creator, u"Word");
    EXPECT_EQ(reader.GetProfile().GetInt("PDFVersion"), 2);

    // Without a page range, PrintOut gets Range 0 and no Pages argument; the service was asked for
    // a resolution once, at 300.
    EXPECT_EQ(word.printed[u"Range"].ToI4(), 0);
    EXPECT_EQ(word.printed[u"PageType"].ToI4(), 0);
    EXPECT_EQ(word.printed[u"Background"].ToI4(), 1);
    EXPECT_EQ(word.printed.count(u"Pages"), 0u);
    EXPECT_EQ(service.state->dpis, std::vector<uint32_t>{300});
    // Header and footer removed for printing; the undo puts them back.
    EXPECT_TRUE(word.Logged("Selection.Cut"));
    EXPECT_TRUE(word.Logged("Document.UndoClear"));
    EXPECT_TRUE(word.Logged("Document.Undo"));
    // During the run the printer was switched to corvane PDF; afterwards the user's printer,
    // PrintDraft and ScreenUpdating read as before.
    EXPECT_TRUE(word.Logged("Application.ActivePrinter=corvane PDF"));
    EXPECT_EQ(word.application->Get(u"ActivePrinter").ToString(), u"Office printer");
    EXPECT_EQ(word.options->Get(u"PrintDraft").ToI4(), 1);
    EXPECT_EQ(word.application->Get(u"ScreenUpdating").ToI4(), 1);
    EXPECT_TRUE(word.Logged("Document.Close")); // opened for the run, closed after it
    // Two phases are reported and exactly one output path is announced.
    EXPECT_EQ(progress.phases.size(), 2u);
    EXPECT_EQ(progress.outputs, std::vector<std::u16string>{pdf});
}

// A range inside the document's three pages is printed as Range 4 with a Pages string. A range
// reaching past the last page ends the run unsubmitted, with the page count named in the error.
TEST_F(WordRun, PrintsAPageRangeWhenGivenOne) {
    FakeWord word;
    options.pageRange = u"3,1";
    ASSERT_EQ(Run(word), com::S_OK);
    EXPECT_TRUE(report.submitted) << report.error;
    EXPECT_EQ(word.printed[u"Range"].ToI4(), 4);
    EXPECT_EQ(word.printed[u"Pages"].ToString(), u"p7s1,p7s1");
    options.pageRange = u"2-9";
    ASSERT_EQ(Run(word), com::S_OK);
    EXPECT_FALSE(report.submitted);
    EXPECT_NE(report.error.find("does not fit the 3 pages"), std::string::npos) << report.error;
}

// Each case arranges one failure. Every run still returns S_OK with a one-line error and submitted
// false. Only a printing failure leaves a meta-job with the service, because submission comes
// before printing.
TEST_F(WordRun, FailuresEndTheRunWithOneLineAndNothingPrinted) {
    struct Case {
        std::string name;
        std::function<void(FakeWord&)> arrange;
        std::string inError;
        bool submitted;
    } cases[] = {
        {"PDF password missing",
         [&](FakeWord&) { UseProfile(R"(Security="2")"); }, "--open-password", false},
        {"service refuses",
         [&](FakeWord&) { service.state->refuseMetaJobs = true; }, "Service is not ready", false},
        {"unwritable output",
         [&](FakeWord&) { options.outputPath = platform::toUtf16((folder / "no" / "x.pdf").string()); },
         "cannot be written", false},
        {"printing fails",
         [&](FakeWord& word) {
             // Throwing from PrintOut makes the print step fail after the meta-job is already with
             // the service.
             word.document->On(u"PrintOut", [](std::vector<com::Variant>&, const std::vector<std::u16string>&) -> com::Variant {
                 throw com::ComError(com::E_FAIL, "the printer is offline");
             });
         },
         "the printer is offline", true},
        {"cancelled", [&](FakeWord&) { progress.cancelAfter = 2; }, "cancelled", false},
    };
    // The lambdas change shared fixture state through captured references, so the loop resets that
    // state before every case.
    for (const auto& c : cases) {
        SetUp();
        options.outputPath = pdf;
        service.state->refuseMetaJobs = false;
        service.state->printerName = u"corvane PDF";
        service.state->metaJobs.clear();
        progress.cancelAfter = -1;
        FakeWord word;
        c.arrange(word);
        ASSERT_EQ(Run(word), com::S_OK) << c.name;
        EXPECT_FALSE(report.submitted) << c.name;
        EXPECT_NE(report.error.find(c.inError), std::string::npos) << c.name << ": " << report.error;
        EXPECT_EQ(service.state->metaJobs.size(), c.submitted ? 1u : 0u) << c.name;
        EXPECT_EQ(word.application->Get(u"ScreenUpdating").ToI4(), 1) << c.name;
        EXPECT_EQ(report.error.find('\n'), std::string::npos) << c.name;
    }
}

// Three fresh FakeWord objects over the same locked document. Without a password, the error names
// the option to pass. A wrong password gives the fixed message. The right password lets the run
// submit.
TEST_F(WordRun, AProtectedDocumentNeedsItsPassword) {
    FakeWordDocument locked;
    locked.password = u"secret";
    {
        FakeWord word(locked);
        ASSERT_EQ(Run(word), com::S_OK);
        EXPECT_NE(report.error.find("--open-document-password"), std::string::npos) << report.error;
    }
    {
        FakeWord word(locked);
        options.documentPassword = u"wrong";
        ASSERT_EQ(Run(word), com::S_OK);
        EXPECT_EQ(report.error, "The password is wrong or missing, so the document could not be opened.");
    }
    {
        FakeWord word(locked);
        options.documentPassword = u"secret";
        ASSERT_EQ(Run(word), com::S_OK);
        EXPECT_TRUE(report.submitted) << report.error;
    }
}

// A name that differs only in case ("other" against the listed "Other") is accepted. An unknown
// name lists every profile in the error.
TEST_F(WordRun, TakesTheProfileByItsName) {
    FakeWord word;
    options.profileName = u"other";
    ASSERT_EQ(Run(word), com::S_OK);
    EXPECT_TRUE(report.submitted) << report.error;
    options.profileName = u"Missing";
    ASSERT_EQ(Run(word), com::S_OK);
    EXPECT_EQ(report.error, "There is no profile named \"Missing\"; the profiles are \"Standard\", \"Other\"");
}
