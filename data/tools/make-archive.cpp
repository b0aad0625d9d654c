// Build tool: packs files into a data archive, each as a stream named like the file at the
// archive's top level, enciphered with the product key (or left plain with --plain).
//
//   corvane-make-archive [--plain] ARCHIVE FILE...

#include "shared/data/DataArchive.h"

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
        std::printf("usage: corvane-make-archive [--plain] ARCHIVE FILE...\n"
                    "Writes the compound-file archive ARCHIVE holding each FILE as a stream named\n"
                    "by its file name, enciphered with the product key unless --plain is given.\n");
        return 0;
    }
    bool plain = !args.empty() && args.front() == "--plain";
    if (plain) args.erase(args.begin());
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: corvane-make-archive [--plain] ARCHIVE FILE...\n");
        return 2;
    }
    const std::string archive = args.front();
    try {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
        for (size_t i = 1; i < args.size(); ++i) {
            std::ifstream in(args[i], std::ios::binary);
            std::vector<uint8_t> content((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
            if (!in && !in.eof()) throw std::runtime_error("cannot read " + args[i]);
            if (content.empty()) throw std::runtime_error(args[i] + " is missing or empty");
            streams.emplace_back(std::filesystem::path(args[i]).filename().string(),
                                 std::move(content));
        }
        std::filesystem::path target(archive);
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        std::string partial = archive + ".part";
        corvane::WriteDataArchive(partial, streams, plain ? "" : corvane::kDataArchiveKey);
        std::filesystem::rename(partial, archive);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane-make-archive: %s\n", e.what());
        std::error_code ec;
        std::filesystem::remove(archive + ".part", ec);
        return 1;
    }
    return 0;
}
