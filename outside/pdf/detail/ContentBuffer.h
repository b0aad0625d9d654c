#pragma once
// Text of PDF content streams and object dictionaries. Numbers are written in fixed notation (PDF
// has no exponents) with trailing zeros dropped.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace pdf::detail {

class ContentBuffer {
public:
    // `decimals` (0 … 8) places after the point at most. Fixed-point arithmetic: the content of a
    // page is mostly numbers, and this is several times faster than formatting doubles.
    ContentBuffer& num(double v, int decimals = 2)
    {
        static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        static constexpr uint64_t kPower[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        decimals = decimals < 0 ? 0 : decimals > 8 ? 8 : decimals;
        if (!(v > -1e9 && v < 1e9)) // beyond any page a viewer draws, or not a number
            v = v > 0 ? 1e9 : v < 0 ? -1e9 : 0;
        const double scaled = v * kScale[decimals];
        const int64_t n = int64_t(scaled + (scaled < 0 ? -0.5 : 0.5));
        char buf[40];
        char* p = buf;
        uint64_t u = uint64_t(n < 0 ? -n : n);
        if (n < 0)
            *p++ = '-';
        p = std::to_chars(p, buf + sizeof buf, u / kPower[decimals]).ptr;
        uint64_t fraction = u % kPower[decimals];
        if (fraction) {
            int digits = decimals;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --digits;
            }
            *p++ = '.';
            for (int i = digits - 1; i >= 0; --i, fraction /= 10)
                p[i] = char('0' + fraction % 10);
            p += digits;
        }
        *p++ = ' ';
        text_.append(buf, size_t(p - buf));
        return *this;
    }
    ContentBuffer& integer(int64_t v)
    {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        text_.append(buf, size_t(end - buf));
        text_ += ' ';
        return *this;
    }
    // An operator or any other word, followed by a line break when `line`.
    ContentBuffer& op(std::string_view word, bool line = true)
    {
        text_ += word;
        text_ += line ? '\n' : ' ';
        return *this;
    }
    ContentBuffer& raw(std::string_view text)
    {
        text_ += text;
        return *this;
    }
    // Two hexadecimal digits per byte, in angle brackets, followed by a space.
    ContentBuffer& hexString(std::string_view bytes);

    const std::string& text() const { return text_; }
    std::string& text() { return text_; }
    std::string take() { return std::move(text_); }
    bool empty() const { return text_.empty(); }
    size_t size() const { return text_.size(); }

private:
    std::string text_;
};

} // namespace pdf::detail
