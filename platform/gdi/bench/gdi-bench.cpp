// Measures text the way a layout does: many short words in a few fonts, each word's advances and
// width, and a font made afresh for every word (as position queries do). Prints calls per second
// and the peak resident memory.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "platform/gdi/Font.h"

using namespace corvane::gdi;

int main(int argc, char** argv)
{
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: gdi-bench [WORDS]\n"
                    "Measures WORDS words (default 2000000) in four fonts and creates a font per\n"
                    "word; prints measurements per second and the peak resident memory.\n");
        return 0;
    }
    const long words = argc > 1 ? std::atol(argv[1]) : 2000000;
    const std::u16string vocabulary[] = {u"the", u"quarterly", u"report", u"shows", u"growth",
                                         u"of", u"12.5%", u"in", u"Überlänge", u"naïve"};
    const std::u16string faces[] = {u"Calibri", u"Times New Roman", u"Arial", u"Cambria"};

    const auto start = std::chrono::steady_clock::now();
    std::vector<double> advances;
    double total = 0;
    for (long i = 0; i < words; ++i) {
        const std::u16string& word = vocabulary[i % 10];
        const Font font = Font::withEmSize(
            LogFont{.weight = (i % 7 == 0) ? 700 : 400, .italic = uint8_t(i % 5 == 0),
                    .faceName = faces[(i / 3) % 4]},
            10 + (i % 4));
        advances.clear();
        font.exactAdvances(word, advances);
        total += font.exactWidth(word) + font.metrics().height;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("words measured: %ld (checksum %.0f)\n", words, total);
    std::printf("time:           %.3f s\n", seconds);
    std::printf("words/s:        %.0f (font made, advances, width and metrics per word)\n",
                words / seconds);
    std::printf("peak memory:    %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
