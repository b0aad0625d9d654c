#pragma once
// What a saved PDF carries, read back for the end-to-end tests: its pages' words with their
// boxes (pdftotext -bbox), its links, outline, notes and form fields (qpdf). Every rectangle is
// in points from the page's top-left corner, y downwards, as a reader sees the page.

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::test::pdf {

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct Word {
    int page = 0; // from 1
    std::string text;
    Box box;
};

struct Link {
    int page = 0;
    Box area;
    std::string uri;     // a web link's address
    int targetPage = 0;  // a link into the document: its page (from 1) and the point it shows
    double targetLeft = 0, targetTop = 0;
};

struct OutlineEntry {
    std::string title;
    int level = 1; // 1 at the top
    int targetPage = 0;
    double targetLeft = 0, targetTop = 0;
};

struct Note {
    int page = 0;
    Box area;
    std::string icon; // /Name without the slash: Comment, Help, Note
    std::string author, text, modified; // /T, /Contents, /M
    std::vector<double> colour;         // /C
};

struct Field {
    int page = 0;
    Box area;
    std::string name, type, value; // /T, /FT, /V as text
    std::vector<std::string> choices;
};

struct Content {
    std::vector<Box> pageSizes; // left/top 0, right = width, bottom = height
    std::vector<Word> words;
    std::vector<Link> links;
    std::vector<OutlineEntry> outline; // in reading order, depth first
    std::vector<Note> notes;
    std::vector<Field> fields;

    // The words of `page` whose centres lie inside `box`, joined by blanks.
    std::string WordsIn(int page, const Box& box) const;
    // The first word of `page` that begins at (x, y) within `slack` points (its box's left and
    // top); empty when none does.
    std::string WordAt(int page, double x, double y, double slack) const;
    // The whole text of `page`, words joined by blanks.
    std::string PageText(int page) const;
};

// Reads `file`. The words need pdftotext (poppler-utils); without it `words` stays empty.
Content Read(const std::filesystem::path& file);
bool HavePdfToText();

} // namespace corvane::test::pdf
