#pragma once
// The shared EMF corpus lives beside the repository, not in it. A user's clone has none: tests
// that need it call CORVANE_REQUIRE_CORPUS(), which skips them with a message saying so.

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace corvane::test {

// The corpus folder (holding emf/ and emf-corrupted/), or an empty path when it is not there.
std::filesystem::path corpusDir();
// The files of one corpus sub-folder ("emf", "emf-corrupted"), sorted by name.
std::vector<std::filesystem::path> corpusFiles(const char* subfolder);

} // namespace corvane::test

#define CORVANE_REQUIRE_CORPUS()                                                                   \
    do {                                                                                           \
        if (::corvane::test::corpusDir().empty())                                                  \
            GTEST_SKIP() << "the EMF corpus (../shared/corpus beside the repository) is not "      \
                            "present; set CORVANE_CORPUS_DIR to run this test";                   \
    } while (0)
