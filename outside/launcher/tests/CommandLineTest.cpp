/*
 * Checks ParseCommandLine on both entry forms. The file manager's switch, in any letter case and
 * with a /, - or -- prefix, plus exactly one file selects the wizard with a kind index. `convert`
 * reads its options, takes the arguments after `--` as files, and rejects conflicting or malformed
 * input with UsageError.
 */
#include "outside/launcher/CommandLine.h"

#include <gtest/gtest.h>

using namespace corvane::launcher;

TEST(CommandLine, TakesTheFileManagerSStartInAnyCaseAndPrefix) {
    struct Case {
        std::vector<std::string> arguments;
        // The expected wizardKind for each switch in the table below: word gives 0, excel gives 1
        // and powerpoint gives 2.
        int kind;
    } cases[] = {{{"/word", "a.doc"}, 0}, {{"/EXCEL", "b.xls"}, 1}, {{"-PowerPoint", "c.ppt"}, 2},
                 {{"--word", "d.doc"}, 0}};
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, Mode::Wizard);
        EXPECT_EQ(line.wizardKind, c.kind);
        EXPECT_EQ(line.files, std::vector<std::string>{c.arguments[1]});
    }
    // A switch needs exactly one file, so none or two throw. A switch for an application the
    // wizard does not offer also throws.
    EXPECT_THROW(ParseCommandLine({"/word"}), UsageError);
    EXPECT_THROW(ParseCommandLine({"/word", "a", "b"}), UsageError);
    EXPECT_THROW(ParseCommandLine({"/access", "a.mdb"}), UsageError);
}

TEST(CommandLine, ReadsConvertOptions) {
    const CommandLine line = ParseCommandLine(
        {"convert", "-o", "out.pdf", "--profile=High quality", "--pages", "1-3,5", "--open-password",
         "o", "--permissions-password", "p", "--open-document-password", "d", "-t", "30", "-q",
         "--", "-odd name.docx"});
    EXPECT_EQ(line.mode, Mode::Convert);
    EXPECT_EQ(line.output, "out.pdf");
    EXPECT_EQ(line.profile, "High quality");
    EXPECT_EQ(line.pages, "1-3,5");
    EXPECT_EQ(line.openPassword, "o");
    EXPECT_EQ(line.permissionsPassword, "p");
    EXPECT_EQ(line.documentPassword, "d");
    EXPECT_EQ(line.timeout.count(), 30);
    EXPECT_TRUE(line.quiet);
    // The `--` ends option parsing, so a file name that starts with a dash is kept as a file.
    EXPECT_EQ(line.files, std::vector<std::string>{"-odd name.docx"});
    EXPECT_EQ(ParseCommandLine({"convert", "a", "b", "--outdir", "pdfs"}).files.size(), 2u);
    EXPECT_EQ(ParseCommandLine({"--help"}).mode, Mode::Help);
    // A -h anywhere, even after a file, turns the whole line into Help instead of a conversion.
    EXPECT_EQ(ParseCommandLine({"convert", "a", "-h"}).mode, Mode::Help);
}

TEST(CommandLine, RefusesWhatCannotWork) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"convert"},
        {"convert", "-o", "x.pdf", "a.doc", "b.doc"},
        {"convert", "-o", "x.pdf", "--outdir", "d", "a.doc"},
        {"convert", "--timeout", "soon", "a.doc"},
        {"convert", "--timeout", "0", "a.doc"},
        {"convert", "a.doc", "--pages"},
        {"convert", "--colour", "a.doc"},
    };
    for (const auto& arguments : bad)
        EXPECT_THROW(ParseCommandLine(arguments), UsageError) << ::testing::PrintToString(arguments);
    EXPECT_NE(std::string(UsageText()).find("Exit status"), std::string::npos);
}
