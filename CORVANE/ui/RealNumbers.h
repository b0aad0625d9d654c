#pragma once
// Real numbers in the interface texts, the skin and the profiles: decimal text with a point.

#include "shared/xml/XmlNode.h"

#include <charconv>
#include <string>
#include <string_view>

namespace corvane::ui {

// The number at the start of `text`; `fallback` when there is none.
inline double ReadReal(std::string_view text, double fallback) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : fallback;
}

// An attribute read as a real number; `fallback` when it is missing or not a number.
inline double RealAttribute(const XmlNode& node, std::string_view name, double fallback) {
    return ReadReal(node.GetAttribute(name), fallback);
}

} // namespace corvane::ui
