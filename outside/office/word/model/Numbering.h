#pragma once
// List definitions (numbering.xml) and the labels they give paragraphs: "1.", "a)", "iv.", bullets.
// Labels are not characters of the story (Word does not count them either); the layout asks a
// ListCounter for each list paragraph in document order.

#include <array>
#include <map>
#include <optional>
#include <string>

#include "outside/office/xml/XmlTree.h"

namespace corvane::office::word {

struct ListLevel {
    int start = 1;
    std::string numFmt = "decimal";
    std::u16string text = u"%1.";
    enum class Suffix : uint8_t { Tab, Space, Nothing } suffix = Suffix::Tab;
    std::optional<xml::Element> pPr;
    std::optional<xml::Element> rPr;
};

class Numbering {
public:
    void load(const xml::Element* numbering);
    // The level definition for a list instance, or null when the list is unknown.
    const ListLevel* level(int numId, int ilvl) const;

private:
    friend class ListCounter;
    struct Abstract {
        std::array<ListLevel, 9> levels;
    };
    struct Instance {
        int abstractId = 0;
        std::map<int, int> startOverride;
        std::map<int, ListLevel> levelOverride;
    };
    std::map<int, Abstract> abstracts_;
    std::map<int, Instance> instances_;
};

// Counts list items through a story and formats their labels.
class ListCounter {
public:
    explicit ListCounter(const Numbering& numbering) : numbering_(numbering) {}
    // The label of the next item at this list and level ("" for an unknown list or "none").
    std::u16string next(int numId, int ilvl);

    // Formats one number in a numbering format ("decimal", "lowerRoman", ...).
    static std::u16string formatNumber(int n, std::string_view numFmt);

private:
    const Numbering& numbering_;
    struct State {
        std::array<int, 9> counts{};
        std::array<bool, 9> started{};
    };
    std::map<int, State> states_; // by abstract list (or instance with overrides)
};

} // namespace corvane::office::word
