/*
 * Turns the launcher's argument list into a CommandLine and holds the text of --help. The first
 * argument picks the form: help, version, a host switch for the wizard, or "convert". Any other
 * first argument is a UsageError. For convert, the remaining arguments are read left to right into
 * options and files, and the whole line is then checked for combinations that cannot work.
 * HostSwitch accepts the same host names in any case and with any of the three prefixes.
 */
#include "outside/launcher/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace corvane::launcher {

namespace {

// The text is taken by value and lowered in place. Each char goes through unsigned char, so a byte
// above 127 reaches std::tolower as a non-negative value.
std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "/word", "-word", "--word" in any letter case: the host kind; none for anything else.
std::optional<int> HostSwitch(const std::string& argument) {
    // The text is lowered before the prefix test, so "/WORD", "-Excel" and "--PowerPoint" all
    // match.
    std::string name = Lowered(argument);
    // "--" is tested before the single dash so that "--word" loses both dashes; "---word" keeps
    // "-word" and matches nothing.
    if (name.rfind("--", 0) == 0)
        name.erase(0, 2);
    else if (!name.empty() && (name[0] == '/' || name[0] == '-'))
        name.erase(0, 1);
    else
        return std::nullopt;
    // 0, 1 and 2 are the kind numbers kept in CommandLine::wizardKind and passed to
    // ConverterProgId and CreateHostApplication.
    if (name == "word") return 0;
    if (name == "excel") return 1;
    if (name == "powerpoint") return 2;
    return std::nullopt;
}

} // namespace

// A raw string, so the help text keeps its line breaks and quotes exactly as written.
const char* UsageText() {
    return R"(Usage: corvane /word|/excel|/powerpoint FILE
       corvane convert [OPTIONS] FILE...
       corvane --help | --version

Turns Word, Excel and PowerPoint documents into PDF files that keep their links, outlines,
notes, form fields, properties and passwords. The document is opened in the Office host,
printed to the virtual PDF printer and built into a PDF by the conversion service.

corvane /word FILE (also /excel, /powerpoint; any letter case, "/" or "-")
  Opens the conversion wizard for FILE, as the file manager's "Convert to PDF" entry does.

corvane convert [OPTIONS] FILE...
  Converts each FILE without dialogs. The Office host is chosen from the file's content, the
  settings come from the active profile (or --profile), and the PDF goes beside the document
  under the document's name unless the file-name settings or -o/--outdir say otherwise. Waits
  until the service has written each PDF.

Options of convert:
  -o, --output FILE             the PDF to write (one input file only)
  -d, --outdir DIR              the folder to write the PDFs into, named after the documents
  -p, --profile NAME            the conversion profile to use (its shown name, any case)
      --pages RANGE             only these pages (Word) or slides (PowerPoint), e.g. 1-3,5
      --open-password PW        the password to open the PDF, when the profile asks for one
      --permissions-password PW the password guarding the PDF's permissions, when asked for
      --open-document-password PW  the password of a protected source document
  -t, --timeout SECONDS         how long to wait for each PDF (default 120)
  -q, --quiet                   no progress, only failures
  -h, --help                    show this text

A progress bar is shown on a terminal, plain lines otherwise. Each failure is reported on one
line on standard error. When no session bus is reachable (a machine without a desktop), a
private one is started for the run and stopped afterwards.

Exit status: 0 when every PDF was written; 1 when a conversion failed; 2 for bad usage or an
input that is missing or not an Office document.

Environment:
  CORVANE_REGISTRY_DIR    folder of the registration files (where CORVANE and the service are
                          registered); default corvane/registry in $XDG_CONFIG_HOME
  CORVANE_COMMON_APPDATA  the machine-wide data folder of the installation
  DBUS_SESSION_BUS_ADDRESS  the session bus to reach the conversion service on
)";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // arguments[0] is the command itself, and an empty list is bad usage.
    if (arguments.empty()) throw UsageError("no command given (see corvane --help)");
    const std::string& first = arguments[0];
    // Help and version are recognised here only as the first argument; anything after them is
    // ignored.
    if (first == "-h" || first == "--help" || first == "/?" || first == "help") {
        line.mode = Mode::Help;
        return line;
    }
    if (first == "--version") {
        line.mode = Mode::Version;
        return line;
    }
    if (auto kind = HostSwitch(first)) {
        line.mode = Mode::Wizard;
        line.wizardKind = *kind;
        // The wizard takes exactly the switch and one file: "/word a.docx" passes, while "/word"
        // alone or "/word a.docx b.docx" throws.
        if (arguments.size() != 2)
            throw UsageError(first + " takes exactly one file (see corvane --help)");
        line.files.push_back(arguments[1]);
        return line;
    }
    if (first != "convert") throw UsageError("unknown command \"" + first + "\" (see corvane --help)");

    line.mode = Mode::Convert;
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A plain word, an empty argument, a lone "-" and everything after "--" are files. So
        // files and options may come in any order, and a file whose name starts with '-' can
        // follow "--".
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            line.files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        // Only long options split at the first '=': "--pages=1-3,5" gives "--pages" and "1-3,5".
        // "-o=x" is not split and ends as the unknown option "-o=x".
        if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        // Uses the inline value when there is one; otherwise it consumes the next argument and
        // advances i, so that argument is not read again as a file. With nothing left it throws. A
        // following option such as "--quiet" would be taken as the value.
        auto takeValue = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
            return arguments[++i];
        };
        // Help inside convert returns at once, before the file checks below.
        if (name == "-h" || name == "--help") {
            line.mode = Mode::Help;
            return line;
        } else if (name == "-o" || name == "--output") {
            // A repeated option overwrites the earlier value, so the last one wins.
            line.output = takeValue();
        } else if (name == "-d" || name == "--outdir") {
            line.outdir = takeValue();
        } else if (name == "-p" || name == "--profile") {
            line.profile = takeValue();
        } else if (name == "--pages") {
            line.pages = takeValue();
        } else if (name == "--open-password") {
            line.openPassword = takeValue();
        } else if (name == "--permissions-password") {
            line.permissionsPassword = takeValue();
        } else if (name == "--open-document-password") {
            line.documentPassword = takeValue();
        } else if (name == "-t" || name == "--timeout") {
            const std::string text = takeValue();
            long long seconds = 0;
            // The whole text must be a decimal number: "30" passes, "30s" stops at 's' and fails
            // the end test, while "0" and "90000" fail the range.
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
            if (error != std::errc() || end != text.data() + text.size() || seconds <= 0 ||
                seconds > 86400)
                throw UsageError("--timeout needs a number of seconds from 1 to 86400, not \"" + text + "\"");
            line.timeout = std::chrono::seconds(seconds);
        } else if (name == "-q" || name == "--quiet") {
            line.quiet = true;
        } else {
            throw UsageError("unknown option " + name + " (see corvane --help)");
        }
    }
    // These checks run only after every argument is read, because -o and --outdir may come before
    // or after the files.
    if (line.files.empty()) throw UsageError("convert needs at least one file (see corvane --help)");
    if (!line.output.empty() && line.files.size() > 1)
        throw UsageError("-o names one PDF; use --outdir for several files");
    if (!line.output.empty() && !line.outdir.empty())
        throw UsageError("give either -o or --outdir, not both");
    return line;
}

} // namespace corvane::launcher
