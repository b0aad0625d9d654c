#include "CORVANE/ui/tests/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane::ui::test {

const UiResources& PlainTexts() {
    // The texts are read from the plain file beside a missing archive.
    static const UiResources* ui = new UiResources(
        std::make_unique<InterfaceTexts>(std::string(CORVANE_INTERFACE_XML) + ".missing-archive"),
        nullptr);
    return *ui;
}

void WhenModal(std::function<void(QWidget*)> action, int timeoutMs) {
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        // A modal dialog takes the keyboard only once it is the active window; acting on it
        // earlier sends keys to no widget (activation is asynchronous, slow under load).
        if (modal && modal != before && modal->isVisible() &&
            (modal->isActiveWindow() || *elapsed > timeoutMs / 2)) {
            timer->stop();
            timer->deleteLater();
            // As on a desktop, the dialog in front is the active window (mnemonics need that).
            QApplication::setActiveWindow(modal);
            QTest::qWaitForWindowActive(modal, 1000);
            action(modal);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    timer->start(10);
}

std::string VisibleTexts(QWidget* widget) {
    std::string all;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(child))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(child))
            text = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(child))
            text = box->title();
        if (!text.isEmpty()) all += text.toStdString() + "\n";
    }
    return all;
}

void ChooseFile(QWidget* fileDialog, const QString& path) {
    auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr) << "not a file dialog";
    name->setFocus();
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

void ClickMessageButton(QWidget* box, int standardButton) {
    auto* message = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(message, nullptr) << "not a message box";
    QAbstractButton* button =
        message->button(static_cast<QMessageBox::StandardButton>(standardButton));
    ASSERT_NE(button, nullptr);
    button->click();
}

} // namespace corvane::ui::test
