/*
 * Builds the host's Qt window: a scrolling column of the document's page images beneath a menu bar
 * and toolbars made from the application's command-bar store. Every menu or toolbar action holds
 * its control, and when triggered it goes through ClickControl to Click. Click wraps the control
 * in a CommandBarControlObject over the same store and calls Execute. ClickCaption reaches the
 * same Click by searching the store's controls by caption, and it shows no message box.
 * RebuildCommandBars can run again at any time; it throws away the current bars and reads the
 * store anew.
 */
#include "outside/office/window/HostWindow.h"

#include "outside/office/addins/AddinInterfaces.h"
#include "outside/office/addins/CommandBarObjects.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::office::window {

namespace {

QString ToQ(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads `face.bgr` as rows of 3-byte pixels in blue, green, red order with no row padding; for a
// 16-pixel-wide face, pixel (1, 2) starts at byte (2 * 16 + 1) * 3 = 99. An invalid face gives an
// empty icon, so the action shows without one.
QIcon IconOf(const platform::Bitmap& face) {
    if (!face.valid()) return {};
    QImage image(face.width, face.height, QImage::Format_RGB32);
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const size_t at = (static_cast<size_t>(y) * face.width + x) * 3;
            image.setPixel(x, y, qRgb(face.bgr[at + 2], face.bgr[at + 1], face.bgr[at]));
        }
    // The image is doubled in size, e.g. 16 by 16 becomes 32 by 32, which is the icon size the
    // toolbars are given.
    return QIcon(QPixmap::fromImage(image.scaled(face.width * 2, face.height * 2)));
}

} // namespace

HostWindow::HostWindow(com::ComPtr<HostedApplication> application, std::vector<QImage> pages,
                       QString documentName)
    : application_(std::move(application)) {
    const QString host = QString::fromUtf16(application_->RegistryName().data(),
                                            static_cast<qsizetype>(application_->RegistryName().size()));
    // With no document name the title is only the application's registry name; otherwise it is
    // e.g. "book.xlsx - " followed by that name.
    setWindowTitle(documentName.isEmpty() ? host : documentName + QStringLiteral(" - ") + host);

    auto* pageColumn = new QWidget;
    auto* layout = new QVBoxLayout(pageColumn);
    layout->setSpacing(16);
    layout->setContentsMargins(24, 24, 24, 24);
    // Each page becomes a framed label centred in the column, in the order given.
    for (const QImage& page : pages) {
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(page));
        label->setFrameShape(QFrame::Box);
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    // With no pages the column holds only this notice.
    if (pages.empty()) layout->addWidget(new QLabel(tr("No document is open.")), 0, Qt::AlignCenter);
    auto* scroll = new QScrollArea;
    scroll->setWidget(pageColumn);
    // A resizable widget lets the column widen with the viewport, so the centred pages stay in the
    // middle of the window.
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    setCentralWidget(scroll);
    resize(900, 700);
    // The bars are built once here, and again each time RebuildCommandBars is called.
    RebuildCommandBars();
}

void HostWindow::RebuildCommandBars() {
    // deleteLater defers each toolbar's destruction to the event loop, so a rebuild may run from
    // inside one of these toolbars' own action handlers.
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        removeToolBar(bar);
        bar->deleteLater();
    }
    menuBar()->clear();
    // Builds `controls` into `menu` (pop-ups become sub-menus).
    std::function<void(QMenu*, const std::vector<std::shared_ptr<CommandBarControl>>&)> fill =
        [&](QMenu* menu, const std::vector<std::shared_ptr<CommandBarControl>>& controls) {
            for (const auto& c : controls) {
                if (c->type == msoControlPopup) {
                    fill(menu->addMenu(ToQ(c->caption)), c->controls);
                    continue;
                }
                QAction* action = menu->addAction(IconOf(c->face), ToQ(c->caption));
                action->setToolTip(ToQ(c->description.empty() ? c->caption : c->description));
                // The lambda keeps its own shared_ptr to the control, so the control stays alive
                // for as long as the connection exists.
                connect(action, &QAction::triggered, this, [this, c] { ClickControl(c); });
            }
        };
    for (const auto& bar : application_->Store()->Bars()) {
        // On a menu-bar command bar, top-level pop-ups become menus and other controls become
        // plain menu-bar actions without icons; the bar's visible flag is not checked here.
        if (bar->menuBar) {
            for (const auto& c : bar->controls) {
                if (c->type == msoControlPopup) {
                    QMenu* menu = menuBar()->addMenu(ToQ(c->caption));
                    menu->setToolTip(ToQ(c->description));
                    fill(menu, c->controls);
                } else {
                    QAction* action = menuBar()->addAction(ToQ(c->caption));
                    connect(action, &QAction::triggered, this, [this, c] { ClickControl(c); });
                }
            }
            continue;
        }
        // Hidden bars and bars without controls get no toolbar.
        if (!bar->visible || bar->controls.empty()) continue;
        auto* toolbar = addToolBar(ToQ(bar->name));
        toolbar->setObjectName(ToQ(bar->name));
        toolbar->setIconSize(QSize(32, 32));
        for (const auto& c : bar->controls) {
            // Toolbars show only buttons; pop-up controls on them are left out.
            if (c->type == msoControlPopup) continue;
            QAction* action = toolbar->addAction(IconOf(c->face), ToQ(c->caption));
            action->setToolTip(ToQ(c->caption));
            // Style 1 shows the icon only, 2 the caption only, 3 both.
            if (auto* button = toolbar->widgetForAction(action)) {
                auto* tool = qobject_cast<QToolButton*>(button);
                if (tool)
                    tool->setToolButtonStyle(c->style == msoButtonCaption ? Qt::ToolButtonTextOnly
                                             : c->style == msoButtonIconAndCaption
                                                 ? Qt::ToolButtonTextBesideIcon
                                                 : Qt::ToolButtonIconOnly);
            }
            connect(action, &QAction::triggered, this, [this, c] { ClickControl(c); });
        }
    }
}

com::HRESULT HostWindow::Click(const std::shared_ptr<CommandBarControl>& control) {
    // Each click makes a new control object over the same store, and the result of its Execute is
    // the click's result.
    com::ComPtr<CommandBarControlObject> object(new CommandBarControlObject(application_->Store(), control));
    return object->Execute();
}

void HostWindow::ClickControl(const std::shared_ptr<CommandBarControl>& control) {
    const com::HRESULT hr = Click(control);
    // On failure the message shows the HRESULT padded to eight hex digits and, when the failing
    // handler left COM error info with a description, that text after a blank line.
    if (com::Succeeded(hr)) return;
    const auto info = com::GetErrorInfo();
    QString text = tr("The command could not be carried out (0x%1).")
                       .arg(static_cast<uint32_t>(hr), 8, 16, QLatin1Char('0'));
    if (info && !info->description.empty()) text += QStringLiteral("\n\n") + ToQ(info->description);
    QMessageBox::warning(this, windowTitle(), text);
}

std::optional<com::HRESULT> HostWindow::ClickCaption(const std::u16string& caption) {
    // Controls are tried in the store's AllControls order, skipping pop-ups, and only the first
    // match is clicked.
    for (const auto& control : application_->Store()->AllControls())
        if (control->type != msoControlPopup && CaptionMatches(control->caption, caption))
            return Click(control);
    return std::nullopt;
}

} // namespace corvane::office::window
