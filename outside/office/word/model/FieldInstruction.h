#pragma once
// A field's instruction text ("HYPERLINK \l "_Toc1" \h", "TOC \o "1-3" \h \z \u") split into its
// keyword, plain arguments and switches, as Word reads them: arguments may be quoted, a switch is
// a backslash and a letter (or "*", "#", "@") followed by its argument when it takes one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::office::word {

struct FieldSwitch {
    char16_t name = 0; // 'o', 'l', 'h', '*', ...
    std::u16string argument;
    bool hasArgument = false;
};

struct FieldInstruction {
    std::u16string keyword; // upper case
    std::vector<std::u16string> arguments;
    std::vector<FieldSwitch> switches;

    static FieldInstruction parse(std::u16string_view text);
    const FieldSwitch* find(char16_t name) const;
    bool has(char16_t name) const { return find(name) != nullptr; }
};

} // namespace corvane::office::word
