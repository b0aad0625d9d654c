#pragma once
// A progress sink for importer tests: counts the calls, answers false at one chosen call before
// printing (a user's Cancel there), and records how far the run came.

#include "CORVANE/converters/ProgressSink.h"

namespace corvane::converters::testing {

class ImportSink : public ProgressSink {
public:
    int calls = 0;
    int cancelAt = 0; // the call (from 1) that answers false; 0: none
    int callsBeforePrint = 0;
    bool printing = false, finished = false;

    bool Step(double) override { return Answer(); }
    bool Tick() override { return Answer(); }
    void BeginImport() override {}
    void BeginPrint() override {
        printing = true;
        callsBeforePrint = calls;
    }
    void Finish() override { finished = true; }
    bool AskOtherPath(std::u16string&) override { return false; }

private:
    bool Answer() { return ++calls != cancelAt || printing; }
};

} // namespace corvane::converters::testing
