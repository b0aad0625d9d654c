// A Word document through the wizard, as `corvane /word FILE` runs it: the converter class is
// created from the registry (the module with the wizard loaded into this process), the Office
// host's Word is made here, and Convert shows the wizard, which a user drives: the document is
// opened, the proposed PDF is kept, Convert is pressed, the progress dialog runs the import and
// the service writes the PDF, which is read back. Runs on the offscreen platform.

#include "Installation.h"
#include "outside/launcher/SessionBus.h"
#include "outside/office/OfficeHost.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// The wizard's Convert button, its document and PDF fields, and the preview switch.
constexpr const char* kConvertButton = "202";
constexpr const char* kSourceField = "220";
constexpr const char* kOutputField = "215";
constexpr const char* kPreviewSwitch = "324";

QString FieldText(QWidget* dialog, const char* id) {
    QWidget* field = dialog->findChild<QWidget*>(id);
    if (!field) return {};
    QVariant text = field->property("plainText");
    return text.isValid() ? text.toString() : field->property("text").toString();
}

// Plays the user at the modal dialogs: presses Convert on the wizard once its document is open,
// answers any message box (remembering its text), and closes whatever is still open when the
// run takes too long.
class User : public QObject {
public:
    User() {
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
        timer_.start(50);
    }

    QString source, proposedPdf;
    QStringList messages;
    bool pressedConvert = false;

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->done(QMessageBox::Cancel);
            return;
        }
        if (++ticks_ > 90 * 20) { // 90 s
            messages << "still open: " + modal->windowTitle();
            modal->close();
            return;
        }
        auto* convert = modal->findChild<QPushButton*>(kConvertButton);
        if (pressedConvert || !convert || !convert->isEnabled()) return;
        source = FieldText(modal, kSourceField);
        proposedPdf = FieldText(modal, kOutputField);
        // No viewer is started for the PDF in a test.
        auto* preview = modal->findChild<QAbstractButton*>(kPreviewSwitch);
        if (preview && preview->isVisible() && preview->isChecked()) preview->click();
        pressedConvert = true;
        convert->click();
    }

    QTimer timer_;
    int ticks_ = 0;
};

std::string Title(QPDF& pdf) {
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    return info.isDictionary() && info.hasKey("/Title") ? info.getKey("/Title").getUTF8Value() : "";
}

bool WaitForFile(const fs::path& file, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code error;
        if (fs::file_size(file, error) > 0 && !error) {
            // The builder replaces the file in one step; give a reader a moment anyway.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

TEST(WizardEndToEnd, TheWizardConvertsAWordDocument) {
    if (!test::e2e::HaveBus()) GTEST_SKIP() << "dbus-daemon is not installed";
    test::e2e::Installation installation;
    installation.Register();
    const fs::path document = installation.Root() / "docs" / "report.docx";
    fs::create_directories(document.parent_path());
    fs::copy_file(CORVANE_REPORT_DOCX, document);
    installation.ApplyToThisProcess();
    // The runtime folder is the user's alone, as a session makes it.
    fs::permissions(installation.Root() / "run", fs::perms::owner_all, fs::perm_options::replace);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "wizard_e2e_tests";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    auto bus = launcher::EnsureSessionBus();
    com::CoInitializeEx();
    com::CLSID clsid;
    ASSERT_FALSE(com::Failed(com::CLSIDFromProgID(u"CORVANE.WordConverter", &clsid)));
    com::ComPtr<com::IDispatch> converter;
    ASSERT_FALSE(com::Failed(com::CoCreateInstance(clsid, com::CLSCTX_INPROC_SERVER, &converter)));
    auto word = office::CreateApplication(office::DocumentKind::Word);
    ASSERT_TRUE(word);

    User user;
    try {
        // ApplType 0 (Word), RunType 2 (a file given to the wizard).
        com::CallMethod(converter.get(), u"Convert",
                        {com::Variant(word), com::Variant(0), com::Variant(2),
                         com::Variant(platform::toUtf16(document.string()))});
    } catch (const com::ComError& e) {
        FAIL() << "Convert failed: "
               << (e.Description().empty() ? std::string(e.what()) : e.Description());
    }
    EXPECT_TRUE(user.pressedConvert);
    EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join("\n").toStdString();
    EXPECT_EQ(user.source.toStdString(), document.string());
    const fs::path pdf = installation.Root() / "docs" / "report.pdf";
    EXPECT_EQ(user.proposedPdf.toStdString(), pdf.string());

    ASSERT_TRUE(WaitForFile(pdf, std::chrono::seconds(60))) << pdf;
    QPDF read;
    read.processFile(pdf.c_str());
    EXPECT_EQ(QPDFPageDocumentHelper(read).getAllPages().size(), 2u);
    EXPECT_EQ(Title(read), "Annual Report 2024");
}
