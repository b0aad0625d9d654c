// Finding and opening the document: the dummy password first, the password question, the wrong
// password message, and closing only what was opened here.

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/word/WordDocManager.h"
#include "ConverterFixtures.h"
#include "FakeOffice.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::converters;
using namespace corvane::converters::testing;

namespace {

// Each test gets a temporary folder holding Report.docx, so the file exists on disk, and a
// DialogScript. Its texts answer the password question, and it records what was asked and which
// messages were shown.
struct Opening : ::testing::Test {
    test::TempDir folder;
    std::u16string file = platform::toUtf16(folder.write("Report.docx", "x").string());
    DialogScript script;

    // Hands the fake Word application to a manager; nothing else in the context is set.
    ConversionContext ContextOf(FakeWord& word) {
        ConversionContext context;
        context.application = AsVariant(word.application);
        return context;
    }
};

} // namespace

TEST_F(Opening, AProtectedDocumentAsksForItsPassword) {
    FakeWordDocument protectedDocument;
    protectedDocument.password = u"secret";
    struct Case {
        std::optional<std::u16string> answer;
        bool opened;
        bool wrongPasswordMessage;
    } cases[] = {{u"secret", true, false}, {u"guess", false, true}, {std::nullopt, false, false}};
    // Three answers traced: "secret" opens on the second Documents.Open; "guess" fails that second
    // Open and shows the wrong password message; no answer (the question cancelled) stops after
    // the first Open, with no message.
    for (const auto& c : cases) {
        // A fresh FakeWord per case restarts openCalls and the call log.
        FakeWord word(protectedDocument);
        script->texts = {c.answer};
        script->messages.clear();
        script->asked.clear();
        {
            // The inner block ends the manager's life, so the Close check below sees what its
            // destructor did.
            CWordDocManager manager(ContextOf(word));
            EXPECT_EQ(manager.OpenDocument(file), c.opened);
            EXPECT_EQ(manager.GetDocument().get() != nullptr, c.opened);
        }
        ASSERT_EQ(script->asked.size(), 1u);
        EXPECT_EQ(script->asked[0], "text:MainSettings\\Application\\Dialogs\\OpenPasswordDialog:password");
        // The first Open fails against the fake's password, so a second Open happens only when the
        // question got an answer.
        EXPECT_EQ(word.openCalls, c.answer ? 2 : 1);
        EXPECT_EQ(script->messages.size(), c.wrongPasswordMessage ? 1u : 0u);
        if (c.wrongPasswordMessage) {
            EXPECT_EQ(script->messages[0], "MainSettings\\Application\\Messages\\MsgWrngPassw");
        }
        // Opened here: closed without saving when the manager goes.
        EXPECT_EQ(word.Logged("Document.Close"), c.opened);
    }
}

TEST_F(Opening, AnUnprotectedDocumentOpensReadOnlyAndInvisible) {
    FakeWord word;
    std::vector<std::u16string> names;
    // Replaces FakeWord's own Open handler and keeps the argument names, whose order is checked
    // below.
    word.documents->On(u"Open", [&](std::vector<com::Variant>& args, const std::vector<std::u16string>& n) {
        names = n;
        EXPECT_EQ(Argument(args, n, u"FileName", 0).ToString(), file);
        EXPECT_EQ(Argument(args, n, u"ReadOnly", 0).ToI4(), 1);
        EXPECT_EQ(Argument(args, n, u"Visible", 0).ToI4(), 0);
        return AsVariant(word.document);
    });
    CWordDocManager manager(ContextOf(word));
    int told = 0;
    manager.AddOpenListener([&] { ++told; });
    ASSERT_TRUE(manager.OpenDocument(file));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(manager.OpenedHere());
    EXPECT_TRUE(word.Logged("Document.Activate"));
    EXPECT_TRUE(word.Logged("Document.Select"));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"FileName", u"Visible", u"ReadOnly", u"PasswordDocument"}));
    // The fake document's Path "/docs" and Name joined by a backslash.
    EXPECT_EQ(manager.GetDocumentPath(), u"/docs\\Report.docx");
    EXPECT_TRUE(script->asked.empty());

    // Word 9 takes no Visible argument.
    word.application->Set(u"Version", com::Variant(u"9.0"));
    ASSERT_TRUE(manager.OpenDocument(file));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"FileName", u"ReadOnly", u"PasswordDocument"}));
}

// An empty path, a missing file and a folder all fail before Documents.Open is called; a context
// with no application fails and gives no document.
TEST_F(Opening, FailsWithoutAFileAPathOrAnApplication) {
    FakeWord word;
    CWordDocManager manager(ContextOf(word));
    EXPECT_FALSE(manager.OpenDocument(u""));
    EXPECT_FALSE(manager.OpenDocument(platform::toUtf16((folder / "missing.docx").string())));
    EXPECT_FALSE(manager.OpenDocument(platform::toUtf16(folder.path().string())));
    EXPECT_EQ(word.openCalls, 0);
    CWordDocManager without{ConversionContext{}};
    EXPECT_FALSE(without.OpenDocument(file));
    EXPECT_FALSE(without.GetDocument());
}

TEST_F(Opening, TheActiveDocumentIsNeverClosed) {
    FakeWord word;
    // With ActiveDocument answering, the manager takes the user's document without opening it, so
    // it must leave it open.
    word.MakeActive();
    {
        CWordDocManager manager(ContextOf(word));
        EXPECT_TRUE(manager.GetDocument());
        EXPECT_FALSE(manager.OpenedHere());
    }
    EXPECT_FALSE(word.Logged("Document.Close"));
}
