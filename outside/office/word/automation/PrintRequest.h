#pragma once
// What Document.PrintOut asks for, once its arguments are read: the pages in the order they are
// to be printed (0-based page indexes; a page may come more than once), and the copies.

#include <string>
#include <vector>

namespace corvane::office::word {

struct PrintRequest {
    std::vector<int> pages;
    int copies = 1;
    bool collate = true;
    bool reverse = false; // Options.PrintReverse
    bool draft = false;   // Options.PrintDraft: pictures are left out
    std::u16string documentName;
};

} // namespace corvane::office::word
