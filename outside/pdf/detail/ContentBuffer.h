#pragma once
// Text of PDF content streams and object dictionaries, with numbers written by std::to_chars:
// fixed notation (PDF has no exponents), trailing zeros dropped.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace pdf::detail {

class ContentBuffer {
public:
    // `decimals` places after the point at most.
    ContentBuffer& num(double v, int decimals = 2)
    {
        if (!std::isfinite(v))
            v = 0;
        // Beyond any page a viewer draws; keeps the digits few and the syntax plain.
        v = std::fmax(-1e9, std::fmin(1e9, v));
        char buf[40];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        if (ec != std::errc()) {
            text_ += '0';
        } else {
            char* e = end;
            if (decimals > 0) {
                while (e[-1] == '0')
                    --e;
                if (e[-1] == '.')
                    --e;
            }
            if (e - buf == 2 && buf[0] == '-' && buf[1] == '0')
                text_ += '0';
            else
                text_.append(buf, size_t(e - buf));
        }
        text_ += ' ';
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
