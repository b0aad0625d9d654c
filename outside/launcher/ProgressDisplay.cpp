/*
 * Shows conversion progress for the unattended run and carries the Ctrl-C state. It implements the
 * converter's progress interface: Phase, Position and OutputChosen come from the converter, while
 * Begin, Waiting and End come from the launcher. A shared interrupt counter, set by the signal
 * handler, is what Cancelled reports. On a terminal, Draw redraws one line in place; otherwise
 * each new phase is printed on its own line.
 */
#include "outside/launcher/ProgressDisplay.h"

#include "platform/text/Utf16.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace corvane::launcher {

namespace {

std::atomic<int> interrupts{0};

// Only an atomic increment happens on the first signal. The second restores the default action and
// raises SIGINT again, which ends the process.
void OnInterrupt(int) {
    // The first Ctrl-C stops the conversion in order; the second one ends the program.
    if (interrupts.fetch_add(1) >= 1) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
}

constexpr int kBarWidth = 24;

} // namespace

// The terminal test is made once, so the mode is fixed for the object's life.
ProgressDisplay::ProgressDisplay(std::FILE* output, bool quiet)
    : output_(output), quiet_(quiet), terminal_(::isatty(::fileno(output)) == 1) {}

ProgressDisplay::~ProgressDisplay() {
    End();
}

void ProgressDisplay::CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void ProgressDisplay::Begin(const std::string& document) {
    End();
    document_ = document;
    phase_.clear();
    percent_ = 0;
}

void ProgressDisplay::Phase(const std::u16string& text) {
    phase_ = platform::toUtf8(text);
    // A new phase restarts the bar from empty.
    percent_ = 0;
    if (quiet_) return;
    if (terminal_)
        Draw();
    else
        std::fprintf(output_, "%s: %s\n", document_.c_str(), phase_.c_str());
}

void ProgressDisplay::Position(int percent) {
    percent_ = percent;
    if (!quiet_ && terminal_) Draw();
}

bool ProgressDisplay::Cancelled() {
    return interrupts.load() > 0;
}

void ProgressDisplay::OutputChosen(const std::u16string& path) {
    if (onOutputChosen) onOutputChosen(path);
}

void ProgressDisplay::Waiting() {
    if (quiet_) return;
    // Comparing with the current text prints the waiting line only once per document when not on a
    // terminal; Begin clears phase_, so the next document prints it again.
    if (phase_ != "waiting for the conversion service to write the PDF") {
        phase_ = "waiting for the conversion service to write the PDF";
        if (!terminal_) std::fprintf(output_, "%s: %s\n", document_.c_str(), phase_.c_str());
    }
    if (terminal_) {
        ++spin_;
        Draw();
    }
}

void ProgressDisplay::Draw() {
    std::string bar(kBarWidth, ' ');
    if (phase_.rfind("waiting", 0) == 0) {
        bar[spin_ % kBarWidth] = '#';
    } else {
        // For example, 50 percent fills 12 of the 24 cells. The loop bound also caps values above
        // 100.
        const int filled = percent_ * kBarWidth / 100;
        for (int i = 0; i < filled && i < kBarWidth; ++i)
            bar[i] = '#';
    }
    // \r and clear to the end of the line: the bar is redrawn in place.
    std::fprintf(output_, "\r\x1b[K%s [%s] %s", document_.c_str(), bar.c_str(), phase_.c_str());
    std::fflush(output_);
    drawn_ = true;
}

// Safe to call repeatedly: it clears only a line that was drawn. The destructor and Begin both
// rely on this.
void ProgressDisplay::End() {
    if (drawn_) {
        std::fprintf(output_, "\r\x1b[K");
        std::fflush(output_);
    }
    drawn_ = false;
}

} // namespace corvane::launcher
