#pragma once
// The wizard's end-to-end tests: a user's session and the person at the wizard.
//
// WizardSessionTest gives its tests one session, as a user has: a registered installation applied
// to this process, a Qt application on the offscreen platform, a session bus and COM (the
// process's bus connection outlives a test, so the bus does too); each test gets the report in a
// documents folder of its own. WizardUser is the person at the wizard: presses Convert once the wizard's document is
// open (with the PDF preview switched off), answers any message box, remembering its text, and
// closes whatever is still open when the run takes too long. Lives while the modal dialogs run.

#include "Installation.h"
#include "outside/launcher/SessionBus.h"

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace corvane::test::e2e {

class WizardUser : public QObject {
public:
    WizardUser();

    QString source, proposedPdf; // the wizard's document and PDF fields when Convert was pressed
    QStringList messages;        // texts of the message boxes answered
    bool pressedConvert = false;

private:
    void Look();

    QTimer timer_;
    int ticks_ = 0;
};

class WizardSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Checks the PDF the wizard proposed for the report and that the service wrote it.
    void ExpectReportPdf(const WizardUser& user) const;

    static Installation& installation() { return session_->installation; }
    std::filesystem::path document; // docs/<test>/report.docx in the installation

private:
    struct Session {
        Installation installation;
        std::unique_ptr<QApplication> application;
        std::unique_ptr<launcher::PrivateSessionBus> bus;
    };
    static std::unique_ptr<Session> session_;
};

// Waits until `file` exists and is not empty; false after `limit`.
bool WaitForFile(const std::filesystem::path& file, std::chrono::seconds limit);

} // namespace corvane::test::e2e
