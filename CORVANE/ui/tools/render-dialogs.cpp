// Tool: renders every dialog and wizard page of the user interface to PNG files, with sample
// settings, so that a person can look at them: OUT_DIR/96/NAME.png and OUT_DIR/192/NAME.png (a
// screen of 96 and of 192 dots per inch), and the wizard drawn without the skin as
// NAME-plain.png. Texts and skin come from the built installation's Data folder.
//
//   corvane-render-dialogs [--dpi 96|192] [--plain] [--data DATA_FOLDER] OUT_DIR

#include "CORVANE/converters/FileNameSettings.h"
#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/ui/tools/DialogCatalog.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace corvane;
using namespace corvane::ui;

// Command-line settings; `data` defaults to the build's data folder, and `out` is the first
// argument that does not start with a dash.
struct Options {
    int dpi = 0; // 0: both
    bool plain = false;
    QString data = QStringLiteral(CORVANE_DATA_FOLDER);
    QString out;
};

void Usage(std::FILE* to) {
    std::fprintf(
        to, "usage: corvane-render-dialogs [--dpi 96|192] [--plain] [--data DATA_FOLDER] OUT_DIR\n"
            "Renders every dialog and wizard page with sample settings to OUT_DIR/96 and\n"
            "OUT_DIR/192 as PNG files, and the wizard without its skin as NAME-plain.png.\n"
            "--dpi renders one resolution; --plain renders the wizard without the skin;\n"
            "--data is the installed Data folder with interface.dat, profiles.xml and\n"
            "Interface/skin.xml (default: the build's).\n");
}

// Reads the whole file as bytes; an unreadable file yields empty text.
std::string ReadText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Render(const Options& options) {
    // Output goes to OUT_DIR/96 or OUT_DIR/192; mkpath creates any missing parent folders.
    const QString folder = QDir(options.out).filePath(QString::number(options.dpi));
    QDir().mkpath(folder);
    // A plain run passes an empty skin path, so the widgets are drawn without the skin.
    UiResources ui((options.data + "/interface.dat").toStdString(),
                   options.plain ? std::string()
                                 : (options.data + "/Interface/skin.xml").toStdString());
    // Only a skinned run needs the skin; without it there would be nothing skinned to draw, so the
    // tool stops with exit code 1.
    if (!options.plain && !ui.GetSkin()) {
        std::fprintf(stderr, "corvane-render-dialogs: no skin in %s\n", qPrintable(options.data));
        return 1;
    }
    converters::ProfileSession profiles;
    profiles.LoadText(ReadText(options.data + "/profiles.xml"));
    // Profile 1 becomes the session's current profile before the catalog is built.
    profiles.Select(1);
    converters::FileNameSettings::Instance().LoadText(
        R"(<FileNameSettings PathForPDF="1" PathForPDFDirectory="/home/user/Documents/PDF" PDFFileName="0" PDFExists="1"/>)");

    DialogCatalog catalog(ui, profiles, options.plain);
    bool ok = true;
    for (const CatalogShot& shot : catalog.Shots()) {
        if (shot.prepare) shot.prepare();
        if (shot.show) shot.widget->show();
        // Pending events such as layout and paint are processed after prepare and show, so grab
        // captures the widget's final state.
        QApplication::processEvents();
        QPixmap picture = shot.widget->grab();
        const QString name = shot.name + (options.plain ? "-plain" : "");
        // A failed save is reported as "FAILED" and makes the exit code 1, but the remaining shots
        // are still rendered.
        bool saved = picture.save(QDir(folder).filePath(name + ".png"), "PNG");
        std::printf("%s %s/%s.png (%dx%d)\n", saved ? "wrote" : "FAILED", qPrintable(folder),
                    qPrintable(name), picture.width(), picture.height());
        ok &= saved;
        // Each widget is hidden after its grab, so it does not stay open while the next shot is
        // drawn.
        shot.widget->hide();
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--plain") {
            options.plain = true;
        } else if (arg == "--dpi" && i + 1 < argc) {
            options.dpi = std::atoi(argv[++i]);
        } else if (arg == "--data" && i + 1 < argc) {
            options.data = QString::fromLocal8Bit(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && options.out.isEmpty()) {
            options.out = QString::fromLocal8Bit(argv[i]);
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (options.out.isEmpty() || (options.dpi != 0 && options.dpi != 96 && options.dpi != 192)) {
        Usage(stderr);
        return 2;
    }
    if (options.dpi == 0) {
        // Each resolution needs its own process: the scale is fixed when the application starts.
        QCoreApplication parent(argc, argv);
        int result = 0;
        // The tool reruns itself four times: at 96 and 192, each skinned and plain. Any child that
        // exits non-zero makes the combined result non-zero.
        for (int dpi : {96, 192})
            for (bool plain : {false, true}) {
                QStringList args = {"--dpi", QString::number(dpi), "--data", options.data,
                                    options.out};
                if (plain) args.prepend("--plain");
                result |= QProcess::execute(QString::fromLocal8Bit(argv[0]), args);
            }
        return result;
    }
    // An offscreen platform is chosen unless the caller has set one already. Both variables must
    // be set before the QApplication below is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", options.dpi == 192 ? "2" : "1");
    // An empty registry: no service is found, so nothing the renderer does reaches one.
    QTemporaryDir registry;
    qputenv("CORVANE_REGISTRY_DIR", registry.path().toLocal8Bit());
    QApplication app(argc, argv);
    try {
        // Any std::exception from the renderer is printed and ends the tool with exit code 1.
        return Render(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane-render-dialogs: %s\n", e.what());
        return 1;
    }
}
