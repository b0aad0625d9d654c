// vesk-printer-properties: the property sheet of a virtual printer. It loads the plug-ins
// registered for the printer, lets each add its pages through AddPages, and shows the pages as
// tabs; each page's dialog procedure gets WM_INITDIALOG when its window is ready and WM_DESTROY
// when the sheet closes.
//
//     vesk-printer-properties PRINTER [--screenshot PNG]

#include "outside/vesk/PrinterRegistry.h"
#include "outside/vesk/PropertyPages.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <vector>

using namespace corvane;

namespace {

// One plug-in page as given through AddPage: its title, template number and dialog procedure.
// window stays null until the sheet creates the page's widget.
struct Page {
    QString title;
    int templateId;
    vesk::DialogProc proc;
    QWidget* window = nullptr;
};

// Callback handed to each plug-in's AddPages; context is the pages vector that main passes. A page
// without a procedure is dropped, since the sheet must call it. A null title becomes an empty tab
// title, and the fourth argument is not used.
void AddPage(void* context, const char16_t* title, void*, int templateId, vesk::DialogProc proc) {
    auto* pages = static_cast<std::vector<Page>*>(context);
    if (!proc) return;
    pages->push_back({title ? QString::fromUtf16(title) : QString(), templateId, proc});
}

const char kUsage[] = "usage: vesk-printer-properties PRINTER [--screenshot PNG]\n"
                      "Shows the property sheet of a virtual printer with the pages of the plug-ins\n"
                      "registered for it. --screenshot writes the sheet to PNG and ends.\n";

} // namespace

int main(int argc, char** argv) {
    std::string printer, screenshot;
    // The first free argument names the printer, and any further one is bad usage. A trailing
    // "--screenshot" without a value is taken as the printer name if none was given yet.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (printer.empty())
            printer = a;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (printer.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // This is checked before QApplication is made, so an unknown name fails without starting the
    // GUI.
    if (!vesk::findPrinter(printer)) {
        std::fprintf(stderr, "vesk-printer-properties: no printer named \"%s\"\n", printer.c_str());
        return 2;
    }
    QApplication app(argc, argv);

    std::vector<Page> pages;
    std::vector<void*> libraries;
    for (const std::string& path : vesk::propertyPagePlugins(printer)) {
        // RTLD_NOW resolves every symbol at load, so a plug-in with unresolved symbols fails here.
        // RTLD_LOCAL keeps one plug-in's symbols from resolving another's.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "vesk-printer-properties: the plug-in %s does not load: %s\n", path.c_str(),
                         dlerror());
            continue;
        }
        auto addPages = reinterpret_cast<vesk::AddPagesFunction>(dlsym(library, vesk::kAddPagesEntry));
        if (!addPages) {
            std::fprintf(stderr, "vesk-printer-properties: %s has no AddPages\n", path.c_str());
            // A library without the entry is closed at once. Loaded ones stay open until exit,
            // because their dialog procedures are called up to the end of main.
            dlclose(library);
            continue;
        }
        libraries.push_back(library);
        // Every plug-in appends to the same vector, so tabs follow plug-in order and then each
        // plug-in's call order.
        addPages(&pages, &AddPage, nullptr);
    }

    QDialog sheet;
    sheet.setWindowTitle(QString::fromStdString(printer) + QStringLiteral(" Properties"));
    auto* layout = new QVBoxLayout(&sheet);
    auto* tabs = new QTabWidget;
    layout->addWidget(tabs);
    auto* general = new QLabel(QStringLiteral("Printer: %1").arg(QString::fromStdString(printer)));
    general->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    general->setMargin(12);
    // General is tab 0, so setCurrentIndex(1) below selects the first plug-in page when there is
    // one.
    tabs->addTab(general, QStringLiteral("General"));
    for (Page& page : pages) {
        page.window = new QWidget;
        // WM_INITDIALOG is sent with wParam and lParam 0, to the page's widget before it becomes a
        // tab.
        page.proc(page.window, vesk::WM_INITDIALOG, 0, 0);
        tabs->addTab(page.window, page.title);
    }
    if (!pages.empty()) tabs->setCurrentIndex(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    layout->addWidget(buttons);

    if (!screenshot.empty())
        QTimer::singleShot(0, &sheet, [&] {
            sheet.grab().save(QString::fromStdString(screenshot));
            sheet.accept();
        });
    sheet.exec();
    // WM_DESTROY is sent while the page widgets still exist.
    for (Page& page : pages)
        page.proc(page.window, vesk::WM_DESTROY, 0, 0);
    // QTabWidget::clear removes the tabs without deleting their widgets, so the plug-in widgets
    // are deleted explicitly afterwards.
    tabs->clear();
    for (Page& page : pages)
        delete page.window;
    return 0;
}
