/*
 * Gives the wizard's end-to-end tests one shared user session and plays the person who drives the
 * wizard. SetUpTestSuite builds the session once for all tests: a registered installation applied
 * to this process, a private runtime folder, an offscreen QApplication, the session bus and COM.
 * SetUp gives each test its own copy of the report, and TearDownTestSuite tears the session down.
 * While Convert blocks in the wizard's modal dialogs, WizardUser's timer inspects the active modal
 * widget every tick and records what it saw. ExpectReportPdf then checks those records and reads
 * the PDF back with qpdf.
 */
#include "WizardSession.h"

#include "platform/com/Activation.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <thread>

namespace corvane::test::e2e {

namespace {

// The wizard's Convert button, its document and PDF fields, and the preview switch.
constexpr const char* kConvertButton = "202";
constexpr const char* kSourceField = "220";
constexpr const char* kOutputField = "215";
constexpr const char* kPreviewSwitch = "324";
// At 50 ms a tick, 90 s of patience is 1800 ticks.
constexpr int kTickMs = 50;
constexpr int kPatienceMs = 90 * 1000;

// Editors with a plainText property give that text, other fields their text property; an empty
// QString comes back when no child has that object name.
QString FieldText(QWidget* dialog, const char* id) {
    QWidget* field = dialog->findChild<QWidget*>(id);
    if (!field) return {};
    QVariant text = field->property("plainText");
    return text.isValid() ? text.toString() : field->property("text").toString();
}

// Empty when the trailer has no /Info dictionary or that dictionary has no /Title.
std::string Title(QPDF& pdf) {
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    return info.isDictionary() && info.hasKey("/Title") ? info.getKey("/Title").getUTF8Value() : "";
}

} // namespace

// Stays null without a bus; SetUp skips every test on that.
std::unique_ptr<WizardSessionTest::Session> WizardSessionTest::session_;

void WizardSessionTest::SetUpTestSuite() {
    if (!HaveBus()) return;
    session_ = std::make_unique<Session>();
    session_->installation.Register();
    session_->installation.ApplyToThisProcess();
    // The runtime folder is the user's alone, as a session makes it.
    std::filesystem::permissions(session_->installation.Root() / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Must be set before the QApplication is constructed, since the platform plugin is chosen
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication requires argc and argv to stay valid for its whole lifetime.
    static int argc = 1;
    static char name[] = "wizard_e2e_tests";
    static char* argv[] = {name, nullptr};
    session_->application = std::make_unique<QApplication>(argc, argv);
    session_->bus = launcher::EnsureSessionBus();
    com::CoInitializeEx();
}

void WizardSessionTest::TearDownTestSuite() {
    // Destroys the members in reverse declaration order: the bus first, then the application, then
    // the installation.
    session_.reset();
}

void WizardSessionTest::SetUp() {
    if (!session_) GTEST_SKIP() << "dbus-daemon is not installed";
    // Each test's folder is named after the test, so the tests' reports and PDFs never share a
    // path.
    document = installation().Root() / "docs" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name() / "report.docx";
    std::filesystem::create_directories(document.parent_path());
    std::filesystem::copy_file(CORVANE_REPORT_DOCX, document);
}

void WizardSessionTest::ExpectReportPdf(const WizardUser& user) const {
    EXPECT_TRUE(user.pressedConvert);
    EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join("\n").toStdString();
    EXPECT_EQ(user.source.toStdString(), document.string());
    const std::filesystem::path pdf = std::filesystem::path(document).replace_extension(".pdf");
    EXPECT_EQ(user.proposedPdf.toStdString(), pdf.string());

    ASSERT_TRUE(WaitForFile(pdf, std::chrono::seconds(60))) << pdf;
    QPDF read;
    read.processFile(pdf.c_str());
    EXPECT_EQ(QPDFPageDocumentHelper(read).getAllPages().size(), 2u);
    EXPECT_EQ(Title(read), "Annual Report 2024");
}

WizardUser::WizardUser() {
    // Look runs from the event loop that the wizard's modal dialogs spin, so it acts while Convert
    // is still blocked inside the COM call.
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start(kTickMs);
}

void WizardUser::Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messages << box->text();
        // Answering with Cancel lets the wizard go on; the text is kept so that ExpectReportPdf
        // can report it.
        box->done(QMessageBox::Cancel);
        return;
    }
    // The count never resets and only grows while a modal dialog other than a message box is open,
    // so 1800 ticks in total across all dialogs close the current one.
    if (++ticks_ > kPatienceMs / kTickMs) {
        messages << "still open: " + modal->windowTitle();
        modal->close();
        return;
    }
    auto* convert = modal->findChild<QPushButton*>(kConvertButton);
    // Convert enables only once the document is open; after one press, later ticks only answer
    // boxes and watch the time.
    if (pressedConvert || !convert || !convert->isEnabled()) return;
    source = FieldText(modal, kSourceField);
    proposedPdf = FieldText(modal, kOutputField);
    // No viewer is started for the PDF in a test.
    auto* preview = modal->findChild<QAbstractButton*>(kPreviewSwitch);
    // Clicking only when the switch is checked turns it off rather than toggling it on.
    if (preview && preview->isVisible() && preview->isChecked()) preview->click();
    // Set before the click: the click can open the modal progress dialog, whose event loop calls
    // Look again, and this flag keeps Convert from being pressed twice.
    pressedConvert = true;
    convert->click();
}

bool WaitForFile(const std::filesystem::path& file, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code error;
        // With an error code, file_size returns the largest uintmax_t, which is above 0, so the
        // error check is what rules out a missing file.
        if (std::filesystem::file_size(file, error) > 0 && !error) {
            // The builder replaces the file in one step; give a reader a moment anyway.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace corvane::test::e2e
