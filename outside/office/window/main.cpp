// corvane-office: the Office host as a program a person uses. It opens a document in the named
// application, starts the COM add-ins registered for it, and shows the document's pages under
// the application's menu bar and toolbars; clicking an add-in's button runs the add-in.

#include "outside/office/addins/HostedApplication.h"
#include "outside/office/window/HostWindow.h"
#include "outside/office/window/PageImages.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

using namespace corvane;

namespace {

const char kUsage[] = R"(usage: corvane-office word|excel|powerpoint [FILE] [OPTIONS]

Starts the Office host's application with its COM add-ins (those registered under the current
user's add-in keys with LoadBehavior 3) and shows FILE's pages below the application's menu bar
and toolbars. The command bars are kept in the application's customisation file
($CORVANE_OFFICE_SETTINGS_DIR, else ~/.config/corvane/office).

Options:
  --click CAPTION     click the first control with this caption (letter case and "&" ignored),
                      as a person would, then end; exit status 0 when the click's handler
                      succeeded, 1 when it failed, 2 when there is no such control
  --screenshot PNG    write the window to PNG once it is shown, then end
  --help              this text

Exit status: 0 success, 1 a click failed, 2 bad usage or a file or application that cannot be
opened.
)";

// The parsed command line. An empty file means no document is opened, and click and screenshot
// stay empty unless their option was given a value.
struct Options {
    office::DocumentKind kind = office::DocumentKind::Word;
    std::string file;
    std::optional<std::string> click;
    std::optional<std::string> screenshot;
};

// Reads the arguments in any order, except that the first non-option word must name the
// application and the next word not starting with "-" is the file; e.g. "excel book.xlsx --click
// Run" gives Excel, book.xlsx and the click "Run". Returns nothing, with `status` set to 0 after
// --help and to 2 on bad usage.
std::optional<Options> Parse(int argc, char** argv, int& status) {
    Options o;
    bool haveKind = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            status = 0;
            return std::nullopt;
        }
        // --click and --screenshot take the next argument as their value only when one follows;
        // otherwise they are handled by the cases below.
        if ((a == "--click" || a == "--screenshot") && i + 1 < argc) {
            (a == "--click" ? o.click : o.screenshot) = argv[++i];
        } else if (!haveKind) {
            // An unknown first word ends the loop without a kind, and the check after the loop
            // reports it.
            if (a == "word") o.kind = office::DocumentKind::Word;
            else if (a == "excel") o.kind = office::DocumentKind::Excel;
            else if (a == "powerpoint") o.kind = office::DocumentKind::PowerPoint;
            else break;
            haveKind = true;
        } else if (o.file.empty() && (a.empty() || a[0] != '-')) {
            o.file = a;
        } else {
            std::fprintf(stderr, "corvane-office: unexpected argument \"%s\"\n%s", a.c_str(), kUsage);
            status = 2;
            return std::nullopt;
        }
    }
    if (!haveKind) {
        std::fputs(kUsage, stderr);
        status = 2;
        return std::nullopt;
    }
    return o;
}

// Formats the HRESULT as "0x" and eight hex digits, and appends ": " and the thread's COM error
// description when one is set.
std::string ErrorText(com::HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(hr));
    std::string text = code;
    if (auto info = com::GetErrorInfo(); info && !info->description.empty())
        text += ": " + platform::toUtf8(info->description);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // Parsing before QApplication is created lets --help and usage errors end without starting Qt;
    // `status` is only read when Parse returns nothing.
    int status = 2;
    const auto options = Parse(argc, argv, status);
    if (!options) return status;

    QApplication qt(argc, argv);
    com::ComPtr<office::HostedApplication> app;
    std::vector<QImage> pages;
    try {
        app = office::HostedApplication::Create(options->kind);
        if (!options->file.empty()) {
            // The document is opened through the application's own automation collection for its
            // kind, with the path passed as given.
            const char16_t* collection = options->kind == office::DocumentKind::Word    ? u"Documents"
                                         : options->kind == office::DocumentKind::Excel ? u"Workbooks"
                                                                                        : u"Presentations";
            const auto documents = com::GetProperty(app.get(), collection);
            com::CallMethod(documents.dispatch(), u"Open", {com::Variant(platform::toUtf16(options->file))});
            // The page images are rendered separately from the same file at 96/72 pixels per
            // point, that is 96 screen pixels for each 72-point inch.
            pages = office::window::RenderPages(options->kind, options->file, 96.0 / 72.0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane-office: %s\n", e.what());
        return 2;
    }
    // Automation clients of this process (the add-ins' own clean-up) reach the applications too.
    office::RegisterApplicationClasses();
    // Add-ins start after the document is open; an add-in that fails to load is reported on stderr
    // but does not stop the program.
    app->StartAddIns();
    for (const auto& addIn : app->AddIns().Collection()->addIns)
        if (!addIn->loadError.empty())
            std::fprintf(stderr, "corvane-office: the add-in %s was not loaded: %s\n",
                         platform::toUtf8(addIn->progId).c_str(), addIn->loadError.c_str());

    const QString name = options->file.empty()
                             ? QString()
                             : QString::fromStdString(std::filesystem::path(options->file).filename().string());
    office::window::HostWindow window(app, std::move(pages), name);
    window.show();

    int result = 0;
    if (options->click || options->screenshot) {
        // A zero-delay single shot runs once the event loop is running with the window shown. The
        // screenshot is taken before the click, so it shows the window before any handler ran.
        QTimer::singleShot(0, &window, [&] {
            if (options->screenshot) window.grab().save(QString::fromStdString(*options->screenshot));
            if (options->click) {
                const auto hr = window.ClickCaption(platform::toUtf16(*options->click));
                if (!hr) {
                    std::fprintf(stderr, "corvane-office: no control is captioned \"%s\"\n",
                                 options->click->c_str());
                    result = 2;
                } else if (com::Failed(*hr)) {
                    std::fprintf(stderr, "corvane-office: the click failed: %s\n", ErrorText(*hr).c_str());
                    result = 1;
                }
            }
            // quit ends qt.exec, after which the add-ins are shut down and the status is returned.
            qt.quit();
        });
    }
    const int loop = qt.exec();
    app->ShutdownAddIns();
    // A click's status (1 or 2) takes precedence over the event loop's exit code.
    return result ? result : loop;
}
