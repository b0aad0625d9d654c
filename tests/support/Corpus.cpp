/*
 * Finds the shared EMF corpus and lists the files of its sub-folders. corpusFiles relies on
 * corpusDir, so without a corpus every list is empty rather than an error.
 */
#include "support/Corpus.h"

#include <algorithm>
#include <cstdlib>

namespace corvane::test {

std::filesystem::path corpusDir() {
    std::filesystem::path dir = CORVANE_CORPUS_DIR;
    // A non-empty environment variable overrides the built-in path.
    if (const char* env = std::getenv("CORVANE_CORPUS_DIR"); env && *env) dir = env;
    std::error_code ec;
    // A folder counts as the corpus only when it holds emf/, and the error code keeps a missing
    // folder from throwing.
    if (!std::filesystem::is_directory(dir / "emf", ec)) return {};
    return dir;
}

std::vector<std::filesystem::path> corpusFiles(const char* subfolder) {
    std::vector<std::filesystem::path> files;
    auto dir = corpusDir();
    if (dir.empty()) return files;
    std::error_code ec;
    // A missing sub-folder leaves the list empty instead of throwing, and the sort keeps the order
    // the same on every file system.
    for (const auto& e : std::filesystem::directory_iterator(dir / subfolder, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace corvane::test
