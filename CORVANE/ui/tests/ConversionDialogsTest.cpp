// The dialogs a conversion opens: page range, worksheet, PDF passwords, text input (also in
// password mode), and the progress dialog the run goes through.

#include "CORVANE/ui/DialogServices.h"
#include "CORVANE/ui/dialogs/InputTextDialog.h"
#include "CORVANE/ui/dialogs/PageRangeDialog.h"
#include "CORVANE/ui/dialogs/PageRangeExDlg.h"
#include "CORVANE/ui/dialogs/PasswordDialog.h"
#include "CORVANE/ui/dialogs/ProgressDialog.h"
#include "CORVANE/ui/tests/UiTestSupport.h"
#include "CORVANE/ui/tools/SampleWorkbook.h"
#include "platform/com/Automation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane::ui {
namespace {

using test::PlainTexts;
using test::WhenModal;

// Returns false for an empty string and for any character outside the four kinds; the order of
// characters is not checked, so "2-4" and "--," both pass while "2-4, x" fails on the "x".
bool RangeText(const QString& text) {
    // Digits, blanks, commas and hyphens, as the importer's check.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit() && c != ' ' && c != ',' && c != '-') return false;
    return true;
}

// The initial range "2" passes RangeText, so OK starts enabled; from then on OK is enabled exactly
// while the edit text passes the check passed to the constructor, and Return does not close the
// dialog while it fails.
TEST(PageRangeDialogTest, OkFollowsTheCallersCheck) {
    CPageRangeDialog dialog(PlainTexts(), "2", RangeText);
    EXPECT_TRUE(dialog.Control(IDOK)->isEnabled());
    QString result;
    WhenModal([](QWidget* modal) {
        QWidget* edit = modal->focusWidget(); // the range, selected: typing replaces it
        QTest::keyClicks(edit, "2-4, x");
        EXPECT_FALSE(static_cast<CPageRangeDialog*>(modal)->Control(IDOK)->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return); // refused: the dialog stays
        EXPECT_TRUE(modal->isVisible());
        // Three backspaces remove "x", " " and "," from "2-4, x", leaving "2-4", which passes the
        // check again.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_TRUE(static_cast<CPageRangeDialog*>(modal)->Control(IDOK)->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // DoModal returns only after the second Return, and Range gives the edit text as it was then.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Range(), "2-4");
    EXPECT_EQ(dialog.ControlText(279), "&Pages to convert, for example 1-3, 5:");
}

// The list is filled from the workbook's sheets in order, with the first one selected.
TEST(PageRangeExDlgTest, ListsTheSheetsAndReturnsTheChosenOne) {
    com::ComPtr<SampleWorkbook> workbook(new SampleWorkbook({u"Summary", u"January", u"February"}));
    CPageRangeExDlg dialog(PlainTexts(), workbook.get());
    auto* list = dialog.Get<QComboBox>(319);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), "Summary");
    WhenModal([](QWidget* modal) {
        QWidget* list = static_cast<CPageRangeExDlg*>(modal)->Control(319);
        list->setFocus();
        // Two Down presses move from index 0 to index 2 ("February"), which Sheet() must return as
        // the workbook's third sheet.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Sheet().get(), workbook->SheetAt(2));

    // The converters' question gives the same sheet, or none on Cancel.
    DialogServices services(&PlainTexts());
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // Escape cancels the sheet question, so ChooseSheet returns nothing.
    EXPECT_FALSE(services.ChooseSheet(workbook.get()));
}

// Both passwords are asked here: 275 and 274 form one pair and 272 and 273 the other, and OK is
// enabled only while both pairs match character for character.
TEST(PasswordDialogTest, OkOnlyWhileEachAskedPasswordMatchesItsRepetition) {
    CPasswordDialog both(PlainTexts(), true, true);
    // Clears the edit before typing, so each call replaces the whole text rather than appending to
    // it.
    auto type = [&](int id, const char* text) {
        auto* edit = both.Get<QLineEdit>(id);
        edit->clear();
        QTest::keyClicks(edit, text);
    };
    EXPECT_TRUE(both.Control(IDOK)->isEnabled()); // empty and empty are equal
    type(275, "Secret");
    EXPECT_FALSE(both.Control(IDOK)->isEnabled());
    type(274, "secret"); // case matters
    EXPECT_FALSE(both.Control(IDOK)->isEnabled());
    type(274, "Secret");
    EXPECT_TRUE(both.Control(IDOK)->isEnabled());
    type(272, "owner");
    EXPECT_FALSE(both.Control(IDOK)->isEnabled());
    type(273, "owner");
    EXPECT_TRUE(both.Control(IDOK)->isEnabled());
    EXPECT_EQ(both.Get<QLineEdit>(275)->echoMode(), QLineEdit::Password);

    // A password not asked for has its label and edits disabled and does not hold OK back.
    DialogServices services(&PlainTexts());
    // Only the second password is asked here, so its first edit 272 takes the focus and Tab moves
    // to its repetition.
    WhenModal([](QWidget* modal) {
        auto* dialog = static_cast<CPasswordDialog*>(modal);
        for (int id : {270, 275, 274})
            EXPECT_FALSE(dialog->Control(id)->isEnabled()) << id;
        EXPECT_TRUE(dialog->Control(272)->hasFocus());
        QTest::keyClicks(dialog->Control(272), "owner");
        QTest::keyClick(dialog, Qt::Key_Tab);
        QTest::keyClicks(dialog->focusWidget(), "owner");
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    // "untouched" shows that the password that was not asked is left as it was instead of being
    // cleared.
    std::u16string open = u"untouched", permissions;
    EXPECT_TRUE(services.AskPdfPasswords(false, true, open, permissions));
    EXPECT_EQ(open, u"untouched");
    EXPECT_EQ(permissions, u"owner");
}

TEST(InputTextDialogTest, PasswordModeAndTheValidatorsChecks) {
    // Password mode shows one "*" per character.
    DialogServices services(&PlainTexts());
    QString shown;
    // Password mode is set by the second argument of AskText; the displayed text is captured
    // before Return closes the dialog.
    WhenModal([&shown](QWidget* modal) {
        auto* edit = dynamic_cast<QLineEdit*>(modal->focusWidget());
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "pa55");
        shown = edit->displayText();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    std::u16string password;
    EXPECT_TRUE(
        services.AskText("MainSettings\\Application\\Dialogs\\OpenPasswordDialog", true, password));
    EXPECT_EQ(password, u"pa55");
    EXPECT_EQ(shown, "****");

    // The live check holds OK; the final check keeps the dialog open with the focus in the edit.
    int finalChecks = 0;
    // The first function is the live check that enables OK (at least two characters), and the
    // second is the final check run on accept; the initial "x" has one character, so OK starts
    // disabled.
    TextValidator validator{[](const QString& t) { return t.size() >= 2; },
                            [&finalChecks](const QString& t) {
                                ++finalChecks;
                                return t != "no";
                            }};
    CInputTextDialog dialog(PlainTexts(), "MainSettings\\Application\\Dialogs\\ProfileDialog", "x",
                            false, validator);
    EXPECT_FALSE(dialog.Control(IDOK)->isEnabled());
    WhenModal([](QWidget* modal) {
        auto* edit = static_cast<QLineEdit*>(modal->focusWidget());
        edit->selectAll();
        // "no" replaces the selection and passes the live check, so Return runs the final check,
        // which refuses it (1 of 2 calls).
        QTest::keyClicks(edit, "no");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(modal->isVisible());
        EXPECT_TRUE(edit->hasFocus());
        // "pe" is appended to "no" because the refused text stays in the edit, giving "nope",
        // which the final check accepts (2 of 2 calls).
        QTest::keyClicks(edit, "pe");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Text(), "nope");
    EXPECT_EQ(finalChecks, 2);
}

// The run passed in is never started here; Step and Tick are called directly.
TEST(ProgressDialogTest, StepsAndTicksMoveTheBarAsSpecified) {
    CProgressDialog dialog(PlainTexts(), [](converters::ProgressSink&) { return true; }, {});
    dialog.SetPosition(70);
    EXPECT_TRUE(dialog.Step(0.5)); // 70 + 50 is over 100: the bar shows 50
    EXPECT_EQ(dialog.Position(), 50);
    EXPECT_TRUE(dialog.Step(0.25));
    EXPECT_EQ(dialog.Position(), 75);
    EXPECT_TRUE(dialog.Step(0.001)); // a started percent counts
    EXPECT_EQ(dialog.Position(), 76);
    // Tick wraps at 100: from 100 the bar restarts at 0, then moves on one percent at a time.
    dialog.SetPosition(100);
    EXPECT_TRUE(dialog.Tick());
    EXPECT_EQ(dialog.Position(), 0);
    EXPECT_TRUE(dialog.Tick());
    EXPECT_EQ(dialog.Position(), 1);
}

// A run that works until it is told to stop, and restores what it changed either way.
struct FakeRun {
    // Counts the Ticks that returned true; it stays readable after the run, whether it was stopped
    // or not.
    int ticks = 0;
    bool restored = false;
    bool printed = false;
    // The loop bound; the default of 1000 ticks of about 1 ms each leaves time for a Cancel to
    // arrive first.
    int stopAfter = 1000;

    // Reports the import stage, ticks until Tick returns false or stopAfter is reached, and only
    // on a completed loop reports printing and the finish; restored is set on both paths, and the
    // return value tells whether the loop completed.
    bool operator()(converters::ProgressSink& sink) {
        sink.BeginImport();
        bool completed = true;
        for (; ticks < stopAfter; ++ticks) {
            if (!sink.Tick()) {
                completed = false;
                break;
            }
            // qWait processes events, so timers and clicks sent to the dialog are handled while
            // the run is still going.
            QTest::qWait(1);
        }
        if (completed) {
            sink.BeginPrint();
            printed = true;
            sink.Finish();
        }
        restored = true;
        return completed;
    }
};

TEST(ProgressDialogTest, CancelEndsTheRunAtItsNextCallWithTheDocumentRestored) {
    FakeRun run;
    CProgressDialog dialog(PlainTexts(),
                           [&run](converters::ProgressSink& sink) { return run(sink); }, {});
    // The timer fires during the run, while the import stage text is shown; the click makes the
    // next Tick return false, so the run stops with ticks between 1 and 999.
    QTimer::singleShot(50, &dialog, [&dialog] {
        EXPECT_EQ(dialog.ControlText(277), "Reading links, bookmarks, notes and form fields…");
        QTest::mouseClick(dialog.Control(IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(run.restored);
    EXPECT_FALSE(run.printed);
    EXPECT_GT(run.ticks, 0);
    EXPECT_LT(run.ticks, 1000);
}

// With stopAfter at 3 the loop completes, so BeginPrint and Finish are reached; the flag starts
// true so that the assertion on it can only pass if BeginPrint records a disabled Cancel.
TEST(ProgressDialogTest, FinishEndsWithOkAndPrintingCannotBeCancelled) {
    FakeRun run;
    run.stopAfter = 3;
    bool cancelEnabledWhenPrinting = true;
    // Pressing Cancel (Escape) after BeginPrint does nothing.
    struct Watch : converters::ProgressSink {
        CProgressDialog& d;
        bool& enabled;
        Watch(CProgressDialog& d, bool& e) : d(d), enabled(e) {}
        bool Step(double f) override { return d.Step(f); }
        bool Tick() override { return d.Tick(); }
        void BeginImport() override { d.BeginImport(); }
        void BeginPrint() override {
            d.BeginPrint();
            enabled = d.Control(IDCANCEL)->isEnabled();
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_FALSE(d.Cancelled());
            EXPECT_EQ(d.ControlText(277), "Printing the pages into the PDF file…");
            EXPECT_EQ(d.Position(), 0);
        }
        void Finish() override { d.Finish(); }
        bool AskOtherPath(std::u16string& p) override { return d.AskOtherPath(p); }
    };
    // The lambda ignores the sink it is given and hands the run a Watch that holds a reference to
    // the dialog being built.
    CProgressDialog watched(PlainTexts(),
                            [&](converters::ProgressSink&) {
                                Watch watch(watched, cancelEnabledWhenPrinting);
                                return run(watch);
                            },
                            {});
    EXPECT_EQ(watched.DoModal(), IDOK);
    EXPECT_FALSE(cancelEnabledWhenPrinting);
    EXPECT_TRUE(run.printed);
}

// The exception's message is shown in a message box, and once it is closed the dialog ends with
// IDCANCEL.
TEST(ProgressDialogTest, AFailedRunShowsItsErrorAndEndsWithCancel) {
    CProgressDialog dialog(PlainTexts(),
                           [](converters::ProgressSink&) -> bool {
                               throw std::runtime_error(
                                   "The PDF file /x.pdf cannot be written: no space left");
                           },
                           {});
    QString shown;
    WhenModal([&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        test::ClickMessageButton(box, QMessageBox::Ok);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, "The PDF file /x.pdf cannot be written: no space left");
}

// Each case answers the "cannot be written" question with one button: Yes asks the callback and
// takes its path, No keeps the path and returns true, and Cancel keeps the path, returns false and
// marks the dialog as cancelled.
TEST(ProgressDialogTest, AnUnwritableFileAsksForAnotherPath) {
    std::vector<std::u16string> offered;
    CProgressDialog::Callbacks callbacks;
    callbacks.askOutputPath = [&offered](std::u16string& path) {
        offered.push_back(path);
        path = u"/elsewhere/x.pdf";
        return true;
    };
    CProgressDialog dialog(
        PlainTexts(), [](converters::ProgressSink&) { return true; }, callbacks);
    struct Case {
        int button;
        std::u16string after;
        bool result;
    };
    const Case cases[] = {{QMessageBox::Yes, u"/elsewhere/x.pdf", true},
                          {QMessageBox::No, u"/locked/x.pdf", true},
                          {QMessageBox::Cancel, u"/locked/x.pdf", false}};
    for (const Case& c : cases) {
        QString text;
        WhenModal([&](QWidget* modal) {
            text = static_cast<QMessageBox*>(modal)->text();
            test::ClickMessageButton(modal, c.button);
        });
        // Reset on each pass, so each case starts from the path that cannot be written.
        std::u16string path = u"/locked/x.pdf";
        EXPECT_EQ(dialog.AskOtherPath(path), c.result);
        EXPECT_EQ(path, c.after);
        EXPECT_TRUE(text.startsWith("The PDF file cannot be written")) << text.toStdString();
    }
    // Only the Yes case reaches the callback, so exactly one path was offered.
    EXPECT_EQ(offered.size(), 1u);
    EXPECT_TRUE(dialog.Cancelled()); // Cancel stops the run
}

} // namespace
} // namespace corvane::ui
