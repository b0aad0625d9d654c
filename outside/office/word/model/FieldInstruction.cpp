/*
 * Splits field instruction text into tokens, then sorts them into parts. The first unquoted token
 * becomes the upper-cased keyword. A two-character backslash token becomes a switch that may take
 * the following token as its argument, and every other token is a plain argument. find returns the
 * first switch with a given name.
 */
#include "outside/office/word/model/FieldInstruction.h"

namespace corvane::office::word {
namespace {

// Besides ASCII whitespace, the no-break space 0xA0 also separates tokens.
bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

// Switches that take an argument; the others (\h, \z, \u, \n without levels...) may still be
// followed by one, which is taken when it is quoted or looks like levels.
bool takesArgument(char16_t s) {
    switch (s) {
    case u'o': case u'l': case u't': case u'f': case u'b': case u'c': case u'd': case u'p':
    case u's': case u'*': case u'#': case u'@': case u'a': case u'm':
        return true;
    default:
        return false;
    }
}

} // namespace

FieldInstruction FieldInstruction::parse(std::u16string_view text) {
    FieldInstruction out;
    std::vector<std::pair<std::u16string, bool>> tokens; // text, was quoted
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size()) break;
        std::u16string token;
        bool quoted = false;
        // Straight and curly quotes open and close a quoted token interchangeably, so a token
        // opened by one kind ends at any of the three; an unclosed quote runs to the end of the
        // text.
        if (text[i] == u'"' || text[i] == 0x201C || text[i] == 0x201D) {
            quoted = true;
            ++i;
            while (i < text.size() && text[i] != u'"' && text[i] != 0x201D && text[i] != 0x201C) {
                // A backslash before a quote or a backslash escapes it inside quotes.
                if (text[i] == u'\\' && i + 1 < text.size() &&
                    (text[i + 1] == u'"' || text[i + 1] == u'\\'))
                    ++i;
                token.push_back(text[i++]);
            }
            if (i < text.size()) ++i;
        } else if (text[i] == u'\\' && i + 1 < text.size()) {
            token.push_back(u'\\');
            token.push_back(text[i + 1]);
            i += 2;
        } else {
            while (i < text.size() && !isSpace(text[i]))
                token.push_back(text[i++]);
        }
        tokens.emplace_back(std::move(token), quoted);
    }
    size_t t = 0;
    // A leading quoted token is not taken as the keyword, so the keyword stays empty and that
    // token becomes an argument.
    if (t < tokens.size() && !tokens[t].second) {
        out.keyword = tokens[t].first;
        for (char16_t& c : out.keyword)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        ++t;
    }
    for (; t < tokens.size(); ++t) {
        auto& [token, quoted] = tokens[t];
        if (!quoted && token.size() == 2 && token[0] == u'\\') {
            FieldSwitch s;
            // Upper-case switch letters fold to lower case, so \O and \o are found by the same
            // find call.
            s.name = token[1] >= u'A' && token[1] <= u'Z' && token[1] != u'*'
                         ? static_cast<char16_t>(token[1] + 32)
                         : token[1];
            // The next token is taken as the argument only when it is not a switch and when the
            // switch is in takesArgument, the token is quoted, or the switch is \n followed by a
            // digit. For example, \h \z leaves \h bare, while \n 1-3 takes 1-3.
            if (t + 1 < tokens.size()) {
                const auto& [next, nextQuoted] = tokens[t + 1];
                bool nextIsSwitch = !nextQuoted && next.size() == 2 && next[0] == u'\\';
                if (!nextIsSwitch && (takesArgument(s.name) || nextQuoted ||
                                      (s.name == u'n' && !next.empty() && next[0] >= u'0' &&
                                       next[0] <= u'9'))) {
                    s.argument = next;
                    s.hasArgument = true;
                    ++t;
                }
            }
            out.switches.push_back(std::move(s));
        } else {
            out.arguments.push_back(token);
        }
    }
    return out;
}

const FieldSwitch* FieldInstruction::find(char16_t name) const {
    for (const FieldSwitch& s : switches)
        if (s.name == name) return &s;
    return nullptr;
}

} // namespace corvane::office::word
