#pragma once
// What `corvane convert` shows while it works: on a terminal a bar that is redrawn in place, in
// a pipe or a log one line per phase. Ctrl-C asks the running conversion to stop at its next
// step (it puts the document back first); a second Ctrl-C ends the launcher at once.

#include "CORVANE/converters/UnattendedConversion.h"

#include <cstdio>
#include <functional>
#include <string>

namespace corvane::launcher {

class ProgressDisplay : public converters::UnattendedProgress {
public:
    // `output` is standard error normally; `quiet` shows nothing.
    ProgressDisplay(std::FILE* output, bool quiet);
    ~ProgressDisplay() override;

    // A new document: its name leads every line.
    void Begin(const std::string& document);
    // Told the PDF path before printing starts (the launcher starts watching for it).
    std::function<void(const std::u16string&)> onOutputChosen;

    void Phase(const std::u16string& text) override;
    void Position(int percent) override;
    bool Cancelled() override;
    void OutputChosen(const std::u16string& path) override;

    // The waiting for the service: a turning mark on a terminal.
    void Waiting();
    // Ends the document's line (the bar is cleared on a terminal).
    void End();

    // Installs the Ctrl-C handling for the life of the process.
    static void CatchInterrupts();

private:
    void Draw();

    std::FILE* output_;
    bool quiet_;
    bool terminal_;
    std::string document_;
    std::string phase_;
    int percent_ = 0;
    int spin_ = 0;
    bool drawn_ = false;
};

} // namespace corvane::launcher
