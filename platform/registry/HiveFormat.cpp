/*
 * Converts a hive tree to and from a line-based text. Serializing writes a header line, then for
 * each key depth first a "[path]" line followed by one "name=type:data" line per value. In the
 * path, '%', control bytes and a final ']' become %xx. Names and texts are quoted with backslash
 * escapes, numbers are decimal and bytes are lowercase hex. Parsing takes the text line by line:
 * it requires the header first, skips blank lines and lines starting with ';', and moves to the
 * key named by each "[...]" line. It adds each value line to that key and reports the first bad
 * line by number with an empty tree.
 */
#include "platform/registry/HiveFormat.h"

#include <charconv>
#include <cstdio>

namespace corvane::registry {
namespace {

const char kHex[] = "0123456789abcdef";

// High nibble first, lowercase: 0x1f becomes "1f".
void appendHexByte(std::string& out, unsigned char c) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

// Reading accepts both cases, though writing produces only lowercase.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Escaping control bytes keeps a key path on its single line. For example, "a%b" becomes "a%25b"
// and a newline becomes "%0a".
std::string escapeKeyPath(std::string_view path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c == '%' || isControl(c) || (c == ']' && i + 1 == path.size())) {
            out.push_back('%');
            appendHexByte(out, c);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

bool unescapeKeyPath(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A '%' needs two characters after it, so "ab%4" fails; both must be hex digits, so "%zz"
        // fails.
        if (i + 2 >= text.size()) return false;
        const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

// Backslash, quote, newline, CR and tab get letter escapes and other control bytes get \xNN, so a
// quoted text never spans lines. Bytes from 0x80 up are copied as they are.
void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (isControl(c)) {
                out += "\\x";
                appendHexByte(out, c);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

// Reads a quoted text starting at `pos` (which must hold the opening quote); moves `pos` past the
// closing quote.
bool readQuoted(std::string_view line, size_t& pos, std::string& out) {
    out.clear();
    if (pos >= line.size() || line[pos] != '"') return false;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++pos >= line.size()) return false;
        switch (line[pos]) {
        case '\\':
            out.push_back('\\');
            break;
        case '"':
            out.push_back('"');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'x': {
            if (pos + 2 >= line.size()) return false;
            const int hi = hexDigit(line[pos + 1]), lo = hexDigit(line[pos + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            pos += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

// The root is written with an empty path, as "[]". Subkey paths join names with a backslash, so a
// child "b" of "a" is written as "[a\b]".
void writeKey(std::string& out, const KeyNode& key, const std::string& path) {
    out += '[';
    out += escapeKeyPath(path);
    out += "]\n";
    for (const auto& [name, value] : key.values) {
        // An empty value name is written as a bare '@'.
        if (name.empty())
            out += '@';
        else
            appendQuoted(out, name);
        out += '=';
        switch (value.type) {
        case REG_SZ:
            out += "sz:";
            appendQuoted(out, value.text);
            break;
        case REG_EXPAND_SZ:
            out += "expand_sz:";
            appendQuoted(out, value.text);
            break;
        case REG_DWORD:
            out += "dword:";
            out += std::to_string(value.number);
            break;
        case REG_BINARY:
        case REG_NONE:
            // REG_NONE and REG_BINARY share the hex encoding: bytes {0x01, 0xff} become
            // "none:01ff" or "binary:01ff".
            out += value.type == REG_NONE ? "none:" : "binary:";
            for (const uint8_t b : value.bytes)
                appendHexByte(out, b);
            break;
        }
        out += '\n';
    }
    for (const auto& sub : key.subkeys)
        writeKey(out, sub, path.empty() ? sub.name : path + '\\' + sub.name);
}

bool parseValueLine(std::string_view line, KeyNode& key, std::string& why) {
    size_t pos = 0;
    std::string name;
    if (!line.empty() && line[0] == '@') {
        pos = 1;
    } else if (!readQuoted(line, pos, name)) {
        why = "the value name is not a well-formed quoted text";
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') {
        why = "\"=\" expected after the value name";
        return false;
    }
    ++pos;
    // The first colon after '=' ends the type, because the type names contain no colon. In
    // "x"=sz:"a:b", the type is "sz" and the data is "a:b" quoted.
    const size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos) {
        why = "the value has no type";
        return false;
    }
    const auto type = line.substr(pos, colon - pos);
    const auto data = line.substr(colon + 1);
    RegValue value;
    if (type == "sz" || type == "expand_sz") {
        value.type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
        size_t p = 0;
        // p != data.size() rejects anything left after the closing quote.
        if (!readQuoted(data, p, value.text) || p != data.size()) {
            why = "the text is not a well-formed quoted text";
            return false;
        }
    } else if (type == "dword") {
        const auto [end, ec] =
            std::from_chars(data.data(), data.data() + data.size(), value.number);
        // from_chars rejects overflow (out_of_range), anything after the digits and empty data. A
        // value such as "dword:12x" fails.
        if (ec != std::errc() || end != data.data() + data.size() || data.empty()) {
            why = "the number is not a 32-bit unsigned decimal";
            return false;
        }
        value.type = REG_DWORD;
    } else if (type == "binary" || type == "none") {
        value.type = type == "binary" ? REG_BINARY : REG_NONE;
        // Checked before the loop, so data[i + 1] always exists.
        if (data.size() % 2) {
            why = "the bytes have an odd number of hexadecimal digits";
            return false;
        }
        for (size_t i = 0; i < data.size(); i += 2) {
            const int hi = hexDigit(data[i]), lo = hexDigit(data[i + 1]);
            if (hi < 0 || lo < 0) {
                why = "the bytes are not hexadecimal";
                return false;
            }
            value.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
    } else {
        why = "unknown value type \"" + std::string(type) + "\"";
        return false;
    }
    // For '@', name stays empty, which is the unnamed value.
    key.setValue(name, std::move(value));
    return true;
}

} // namespace

std::string serializeHive(const KeyNode& root) {
    std::string out(kHiveHeader);
    out += '\n';
    writeKey(out, root, {});
    return out;
}

// On any failure, the local fail lambda empties root and prefixes the 1-based line number to the
// reason.
bool parseHive(std::string_view text, KeyNode& root, std::string& error) {
    root = KeyNode{};
    KeyNode* current = nullptr;
    size_t lineNo = 0;
    size_t pos = 0;
    bool sawHeader = false;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // A final newline moves pos to text.size(), which ends the loop, so it adds no empty last
        // line.
        pos = end + 1;
        ++lineNo;
        // A CR before the LF is dropped, so CRLF files parse the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            root = KeyNode{};
            return false;
        };
        if (!sawHeader) {
            if (line != kHiveHeader)
                return fail("not a registry hive (the first line is not \"" +
                            std::string(kHiveHeader) + "\")");
            sawHeader = true;
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.size() < 2 || line.back() != ']')
                return fail("a key line must end with \"]\"");
            std::string path;
            std::vector<std::string> parts;
            if (!unescapeKeyPath(line.substr(1, line.size() - 2), path))
                return fail("bad %-escape in the key path");
            if (!splitKeyPath(path, parts)) return fail("the key path is not valid");
            // Each key line's path is walked from root again, so key lines do not depend on the
            // previous key line.
            current = &root;
            for (const auto& part : parts)
                current = &current->subkey(part);
            continue;
        }
        if (!current) return fail("a value line before any key line");
        std::string why;
        if (!parseValueLine(line, *current, why)) return fail(why);
    }
    // Reached only for empty text, where the loop never ran.
    if (!sawHeader) {
        error = "line 1: not a registry hive (the file is empty)";
        return false;
    }
    return true;
}

} // namespace corvane::registry
