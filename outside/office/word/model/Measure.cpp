/*
 * Parses markup lengths into points. split trims spaces and separates the leading number from its
 * trailing unit, and withUnit converts the known units. A bare number is divided by the caller's
 * unitsPerPoint, or, for CSS, read as pixels at 0.75 point each.
 */
#include "outside/office/word/model/Measure.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace corvane::office::word {
namespace {

struct Number {
    double value;
    std::string_view unit;
};

std::optional<Number> split(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // Text that is empty after trimming or longer than 64 characters is rejected before it is
    // copied for strtod.
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Rejects text with no leading number, infinities, NaN and magnitudes above 1e12. The rest
    // after the number is the unit, matched case-sensitively, so 2CM gives nothing.
    if (end == s.c_str() || !std::isfinite(v) || std::abs(v) > 1e12) return std::nullopt;
    return Number{v, text.substr(static_cast<size_t>(end - s.c_str()))};
}

std::optional<double> withUnit(const Number& n) {
    if (n.unit == "pt") return n.value;
    if (n.unit == "in") return n.value * 72;
    if (n.unit == "cm") return n.value * 72 / 2.54;
    if (n.unit == "mm") return n.value * 72 / 25.4;
    if (n.unit == "pc" || n.unit == "pi") return n.value * 12;
    if (n.unit == "px") return n.value * 0.75;
    // One point is 12700 EMU, so 914400emu gives 72 points.
    if (n.unit == "emu") return n.value / 12700;
    return std::nullopt;
}

} // namespace

std::optional<double> parseLength(std::string_view text, double unitsPerPoint) {
    auto n = split(text);
    if (!n) return std::nullopt;
    // For example, 1440 with 20 units per point gives 72 points.
    if (n->unit.empty()) return n->value / unitsPerPoint;
    return withUnit(*n);
}

std::optional<double> lengthAttr(const xml::Element& e, std::string_view name,
                                 double unitsPerPoint) {
    const std::string* v = e.attribute(name);
    if (!v) return std::nullopt;
    return parseLength(*v, unitsPerPoint);
}

std::optional<double> cssLength(std::string_view text) {
    auto n = split(text);
    if (!n) return std::nullopt;
    if (n->unit.empty()) return n->value * 0.75;
    return withUnit(*n);
}

} // namespace corvane::office::word
