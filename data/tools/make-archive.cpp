// Build tool: packs files into a data archive, each as a stream named like the file at the
// archive's top level, enciphered with the product key (or left plain with --plain). A
// STORAGE=FOLDER argument packs every file of FOLDER as a stream of that storage ("Skins\Harbor").
//
//   corvane-make-archive [--plain] ARCHIVE FILE|STORAGE=FOLDER...

#include "shared/data/DataArchive.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
        std::printf("usage: corvane-make-archive [--plain] ARCHIVE FILE|STORAGE=FOLDER...\n"
                    "Writes the compound-file archive ARCHIVE holding each FILE as a stream named\n"
                    "by its file name, and each file of a FOLDER as a stream of the storage\n"
                    "STORAGE (a backslash-separated path), enciphered with the product key unless\n"
                    "--plain is given.\n");
        return 0;
    }
    bool plain = !args.empty() && args.front() == "--plain";
    if (plain) args.erase(args.begin());
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: corvane-make-archive [--plain] ARCHIVE FILE|STORAGE=FOLDER...\n");
        return 2;
    }
    const std::string archive = args.front();
    try {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
        auto add = [&](const std::string& name, const std::filesystem::path& file) {
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> content((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
            if (!in && !in.eof()) throw std::runtime_error("cannot read " + file.string());
            if (content.empty()) throw std::runtime_error(file.string() + " is missing or empty");
            streams.emplace_back(name, std::move(content));
        };
        for (size_t i = 1; i < args.size(); ++i) {
            size_t equals = args[i].find('=');
            if (equals == std::string::npos) {
                add(std::filesystem::path(args[i]).filename().string(), args[i]);
                continue;
            }
            const std::string storage = args[i].substr(0, equals);
            const std::filesystem::path folder = args[i].substr(equals + 1);
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.is_regular_file()) files.push_back(entry.path());
            if (files.empty()) throw std::runtime_error(folder.string() + " holds no files");
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                add(storage + "\\" + file.filename().string(), file);
        }
        std::filesystem::path target(archive);
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        // Written whole or not at all: the archive replaces an old one atomically.
        corvane::WriteDataArchive(archive, streams, plain ? "" : corvane::kDataArchiveKey);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane-make-archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
