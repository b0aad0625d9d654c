#pragma once
// The properties a package describes itself with: the core properties (docProps/core.xml: title,
// author, dates, ...) and the application's (docProps/app.xml: pages, words, company, ...), as
// every Office application reads them. Absent values stay empty or unset.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::office {

namespace xml {
class Element;
}

struct CoreProperties {
    std::string title;
    std::string subject;
    std::string creator;        // "Author"
    std::string keywords;
    std::string description;    // "Comments"
    std::string lastModifiedBy; // "Last Author"
    std::string revision;       // "Revision Number"
    std::string category;
    std::string contentStatus;
    std::optional<std::chrono::sys_seconds> created;
    std::optional<std::chrono::sys_seconds> modified; // "Last Save Time"
    std::optional<std::chrono::sys_seconds> lastPrinted;
};

struct AppProperties {
    std::string application;
    std::string appVersion;
    std::string company;
    std::string manager;
    std::string templateName;
    std::string hyperlinkBase;
    std::optional<int64_t> totalTime; // minutes of editing
    std::optional<int64_t> pages;
    std::optional<int64_t> words;
    std::optional<int64_t> characters;
    std::optional<int64_t> charactersWithSpaces;
    std::optional<int64_t> lines;
    std::optional<int64_t> paragraphs;
    std::optional<int64_t> slides;
    std::optional<int64_t> notes;
    std::optional<int64_t> hiddenSlides;
    std::optional<int64_t> multimediaClips;
};

struct DocumentProperties {
    CoreProperties core;
    AppProperties app;
};

CoreProperties readCoreProperties(const xml::Element& root);
AppProperties readAppProperties(const xml::Element& root);

// A W3C date and time as the core properties write it ("2024-03-01T10:15:00Z", "2024-03-01",
// with or without fractions and offsets); none when it does not read as one.
std::optional<std::chrono::sys_seconds> parseW3cDateTime(std::string_view text);

} // namespace corvane::office
