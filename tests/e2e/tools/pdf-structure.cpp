// pdf-structure FILE.pdf: what a PDF carries beyond its pages: the outline, the links with the
// words they lie on and where they go, the notes and the form fields. For the demo and for
// looking at a conversion's result by eye.

#include "PdfContent.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>

using namespace corvane::test;

namespace {

// Newlines and carriage returns become spaces so each item stays on one output line; a longer text
// keeps limit - 3 characters plus "...", so with the default limit a 75-character title prints as
// 57 characters and "...", 60 in all.
std::string Shorten(std::string text, size_t limit = 60) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    if (text.size() > limit) text = text.substr(0, limit - 3) + "...";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is expected, and that argument may instead ask for the help.
    if (argc != 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
        std::cout << "Usage: pdf-structure FILE.pdf\n"
                     "Lists the outline, links, notes and form fields of a PDF (the words under a\n"
                     "link need pdftotext from poppler-utils).\n";
        // Here argc is 2 only when help was asked for, so help exits 0 and a wrong argument count
        // exits 2.
        return argc == 2 ? 0 : 2;
    }
    try {
        // Any exception from reading or parsing lands in the handler below and exits with status
        // 1.
        const pdf::Content content = pdf::Read(argv[1]);
        std::cout << "Outline entries: " << content.outline.size() << "\n";
        for (const auto& entry : content.outline)
            std::cout << "  " << std::string(2 * (entry.level - 1), ' ') << Shorten(entry.title) << "  -> page "
                      << entry.targetPage << "\n";
        std::cout << "Links: " << content.links.size() << "\n";
        for (const auto& link : content.links) {
            // The words are those lying inside the link's area on its page, cut to 40 characters.
            std::cout << "  page " << link.page << " \"" << Shorten(content.WordsIn(link.page, link.area), 40)
                      << "\"  -> ";
            // A link with a URI goes to the web; one without goes to a page of the same document.
            if (!link.uri.empty())
                std::cout << link.uri << "\n";
            else
                std::cout << "page " << link.targetPage << "\n";
        }
        std::cout << "Notes: " << content.notes.size() << "\n";
        for (const auto& note : content.notes)
            std::cout << "  page " << note.page << " " << note.icon
                      << (note.author.empty() ? "" : " by " + note.author) << ": " << Shorten(note.text) << "\n";
        std::cout << "Form fields: " << content.fields.size() << "\n";
        for (const auto& field : content.fields)
            std::cout << "  page " << field.page << " " << field.name << " (" << field.type.substr(1)
                      << ") = " << Shorten(field.value) << "\n";
    } catch (const std::exception& e) {
        std::cerr << "pdf-structure: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
