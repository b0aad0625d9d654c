/*
 * Runs the launcher's two conversion modes against the CORVANE converter classes and an Office
 * host application, both created through COM. Each run first makes sure a session bus exists,
 * because the conversion service is reached over it. The wizard hands one file to the converter
 * through IDispatch. The unattended run checks every input first, then converts the inputs one by
 * one. It reuses one host application per kind, and for each file waits for the PDF through a
 * PdfWatcher that the ProgressDisplay callback creates before printing. Failures are reported on
 * stderr, and the exit status is the highest code met.
 */
#include "outside/launcher/Launcher.h"

#include "CORVANE/converters/UnattendedConversion.h"
#include "outside/launcher/OfficeHosts.h"
#include "outside/launcher/PdfWatcher.h"
#include "outside/launcher/ProgressDisplay.h"
#include "outside/launcher/SessionBus.h"
#include "outside/launcher/SpoolWait.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/paths/Paths.h"
#include "platform/text/Utf16.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>

namespace corvane::launcher {

namespace fs = std::filesystem;
using converters::IUnattendedConverter;
using converters::UnattendedOptions;
using converters::UnattendedReport;

namespace {

// How long a wizard's run waits for the service on a private bus to finish its work.
constexpr std::chrono::minutes kServiceWorkLimit{30};

// Every failure is one line on stderr in the form "corvane: SUBJECT: WHY".
void Report(const std::string& subject, const std::string& why) {
    std::fprintf(stderr, "corvane: %s: %s\n", subject.c_str(), why.c_str());
}

// Prefers the description from the thread's COM error info. Otherwise it formats the code, so an
// hr of 0x80004005 gives "failed with error 0x80004005".
std::string ErrorText(com::HRESULT hr) {
    if (auto info = com::GetErrorInfo(); info && !info->description.empty())
        return platform::toUtf8(info->description);
    char text[64];
    std::snprintf(text, sizeof text, "failed with error 0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The converter class of `kind` from the registry, as `Interface`; throws std::runtime_error
// saying how to register it.
template <class Interface> com::ComPtr<Interface> CreateConverter(int kind) {
    com::CLSID clsid;
    // The ProgID is resolved to a CLSID first, so an unregistered converter gets its own message
    // before any instance is created.
    com::HRESULT hr = com::CLSIDFromProgID(ConverterProgId(kind), &clsid);
    if (com::Failed(hr))
        throw std::runtime_error("the converter " + platform::toUtf8(ConverterProgId(kind)) +
                                 " is not registered (register the module with "
                                 "corvane-regsvr CORVANE.so)");
    com::ComPtr<Interface> converter;
    // The converter is loaded in-process. A call that reports success but yields a null pointer is
    // treated as a failure too.
    hr = com::CoCreateInstance(clsid, com::CLSCTX_INPROC_SERVER, &converter);
    if (com::Failed(hr) || !converter)
        throw std::runtime_error("the converter " + platform::toUtf8(ConverterProgId(kind)) +
                                 " could not be created: " + ErrorText(hr));
    return converter;
}

// given is kept exactly as typed for messages and the final "x -> y" line; path is made absolute
// once; kind is the host number from the file's content.
struct Input {
    std::string given;
    fs::path path;
    int kind = 0;
};

// -o wins and is made absolute. With --outdir, "report.docx" becomes DIR/report.pdf. An empty path
// sets no output, and the path actually used comes back in report.pdfPath.
fs::path OutputFor(const CommandLine& line, const Input& input) {
    if (!line.output.empty()) return fs::absolute(line.output);
    if (!line.outdir.empty()) return fs::absolute(line.outdir) / input.path.stem().concat(".pdf");
    return {};
}

} // namespace

// Any kind other than 1 or 2, including 0, falls to the Word converter.
const char16_t* ConverterProgId(int kind) {
    switch (kind) {
    case 1:
        return u"CORVANE.ExcelConverter";
    case 2:
        return u"CORVANE.PowerPointConverter";
    default:
        return u"CORVANE.WordConverter";
    }
}

int RunWizard(const CommandLine& line) {
    const std::string& file = line.files.front();
    try {
        // The bus pointer is null when the environment's bus answered; a private bus lives until
        // this function returns.
        auto bus = EnsureSessionBus();
        com::CoInitializeEx();
        {
            // Inside its own block, so the converter and host application are released before the
            // wait for the service below.
            auto converter = CreateConverter<com::IDispatch>(line.wizardKind);
            auto application = CreateHostApplication(line.wizardKind);
            const std::u16string path = platform::toUtf16(fs::absolute(file).string());
            // The arguments are passed positionally: the host application, the kind, the constant
            // 2 and the absolute path as UTF-16.
            com::CallMethod(converter.get(), u"Convert",
                            {com::Variant(application), com::Variant(line.wizardKind),
                             com::Variant(2), com::Variant(path)});
        }
        // The service writes the PDF after the wizard has closed. A private bus ends with this
        // run and stops the service with it, so the run lasts until the service has done the
        // work handed to it.
        if (bus && !WaitForServiceToFinish(kServiceWorkLimit, [] {
                std::fputs("corvane: waiting for the conversion service to finish the PDF\n", stderr);
            })) {
            Report(file, "the conversion service did not finish within " +
                             std::to_string(kServiceWorkLimit.count()) +
                             " minutes; the printed document stays spooled for its next start");
            return kExitConversionFailed;
        }
        return kExitConverted;
    } catch (const com::ComError& e) {
        // A COM error's own description is preferred, with what() as the fallback.
        Report(file, e.Description().empty() ? e.what() : e.Description());
    } catch (const std::exception& e) {
        Report(file, e.what());
    }
    return kExitConversionFailed;
}

int RunUnattended(const CommandLine& line) {
    int status = kExitConverted;
    // Codes are ordered by weight, so a bad input (2) outranks a failed conversion (1), and a
    // later success never lowers the status.
    auto fail = [&](const std::string& subject, const std::string& why, int code) {
        Report(subject, why);
        status = std::max(status, code);
    };

    // Every input is looked at before anything is started.
    std::vector<Input> inputs;
    // An unreadable input is reported and dropped, and the remaining files are still converted.
    for (const auto& given : line.files) {
        try {
            Input input{given, fs::absolute(given), 0};
            input.kind = HostKindOfFile(input.path);
            inputs.push_back(std::move(input));
        } catch (const UnreadableInput& e) {
            fail(given, e.what(), kExitBadInput);
        }
    }
    // The folder is created once for all inputs. is_directory decides the outcome, so an existing
    // folder passes. Failure ends the run before anything is converted.
    if (!line.outdir.empty()) {
        std::error_code error;
        fs::create_directories(line.outdir, error);
        if (!fs::is_directory(line.outdir)) {
            fail(line.outdir, "the output folder cannot be made: " + error.message(), kExitBadInput);
            return status;
        }
    }
    // Reached only when every file was rejected, so the status is then 2.
    if (inputs.empty()) return status;

    // Interrupt handling is installed before any host starts, so the first Ctrl-C only sets the
    // flag that Cancelled reads.
    ProgressDisplay::CatchInterrupts();
    ProgressDisplay display(stderr, line.quiet);
    // A bus failure is a conversion failure (1), not bad input.
    std::unique_ptr<PrivateSessionBus> bus;
    try {
        bus = EnsureSessionBus();
    } catch (const std::exception& e) {
        fail("session bus", e.what(), kExitConversionFailed);
        return status;
    }
    com::CoInitializeEx();
    // One host application per kind, created on first use and shared by later files of that kind.
    std::map<int, com::ComPtr<com::IDispatch>> applications;

    for (const Input& input : inputs) {
        // After a Ctrl-C, each remaining file is reported as not converted rather than silently
        // skipped.
        if (display.Cancelled()) {
            fail(input.given, "not converted: interrupted", kExitConversionFailed);
            continue;
        }
        UnattendedOptions options;
        // An empty path converts to an empty string, which leaves the choice of output to the
        // converter.
        options.outputPath = platform::toUtf16(OutputFor(line, input).string());
        options.profileName = platform::toUtf16(line.profile);
        options.pageRange = platform::toUtf16(line.pages);
        options.openPassword = platform::toUtf16(line.openPassword);
        options.permissionsPassword = platform::toUtf16(line.permissionsPassword);
        options.documentPassword = platform::toUtf16(line.documentPassword);
        options.progress = &display;

        std::optional<PdfWatcher> watcher;
        std::string watchProblem;
        // The watcher and its error are locals of this iteration, so the callback is replaced for
        // each file. It runs when the converter reports the chosen PDF path, before printing, so a
        // PDF written at once is still seen.
        display.onOutputChosen = [&](const std::u16string& pdf) {
            try {
                watcher.emplace(platform::nativePath(platform::toUtf8(pdf)));
            } catch (const std::exception& e) {
                watchProblem = e.what();
            }
        };
        display.Begin(input.path.filename().string());
        UnattendedReport report;
        try {
            auto converter = CreateConverter<IUnattendedConverter>(input.kind);
            // operator[] inserts an empty pointer the first time, which is the signal to create
            // the host.
            auto& application = applications[input.kind];
            if (!application) application = CreateHostApplication(input.kind);
            const com::HRESULT hr = converter->ConvertUnattended(
                application.get(), input.kind, platform::toUtf16(input.path.string()), options, report);
            // A failed HRESULT with no message from the converter gets the generic text from
            // ErrorText.
            if (com::Failed(hr) && report.error.empty()) report.error = ErrorText(hr);
        } catch (const std::exception& e) {
            report.error = e.what();
        }
        // Without submission nothing was printed, so there is nothing to wait for.
        if (!report.submitted) {
            display.End();
            fail(input.given, report.error.empty() ? "not converted" : report.error,
                 kExitConversionFailed);
            continue;
        }
        const std::string pdf = platform::nativePath(platform::toUtf8(report.pdfPath));
        // Submitted but no watcher means OutputChosen never arrived or the watch could not start.
        // The watch problem explains it, or is empty in the first case.
        if (!watcher) {
            display.End();
            fail(input.given, "cannot wait for " + pdf + ": " + watchProblem, kExitConversionFailed);
            continue;
        }
        // The display is updated on every poll, and returning false from the callback ends the
        // wait as soon as Ctrl-C is seen.
        const bool written = watcher->Wait(line.timeout, [&] {
            display.Waiting();
            return !display.Cancelled();
        });
        display.End();
        // A timeout and an interruption give different messages, told apart by the interrupt flag.
        if (!written) {
            fail(input.given,
                 display.Cancelled()
                     ? "interrupted while waiting for " + pdf
                     : "the PDF " + pdf + " did not appear within " +
                           std::to_string(line.timeout.count()) +
                           " s (see the conversion service's messages in the journal)",
                 kExitConversionFailed);
            continue;
        }
        // Success lines go to stdout, so scripts can read them apart from the stderr progress and
        // failures.
        if (!line.quiet) std::printf("%s -> %s\n", input.given.c_str(), pdf.c_str());
    }
    // Hosts are quit only after all files are done, which is why they were shared through the map.
    for (auto& [kind, application] : applications) {
        try {
            com::CallMethod(application.get(), u"Quit");
        } catch (const std::exception&) {
            // An application without Quit ends with its last reference.
        }
    }
    return status;
}

} // namespace corvane::launcher
