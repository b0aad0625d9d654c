#pragma once
// The conversion profile as the meta-job carries it: the profile's PDF settings element, below
// the meta-job's root. Values are addressed by key paths ("Images\Compression": element Images,
// attribute Compression); elements on the way are created empty when missing, so a missing value
// reads as its default.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {
class XmlNode;
}

namespace corvane::conv {

class CProfileView {
public:
    explicit CProfileView(XmlNode& pdfElement) : pdf_(pdfElement) {}

    int GetInt(std::string_view keyPath, int defaultValue = 0);
    double GetReal(std::string_view keyPath);
    uint32_t GetColor(std::string_view keyPath);
    std::u16string GetEscaped(std::string_view keyPath);
    // The element at `path` below the settings element (created when missing).
    XmlNode& GetElement(std::string_view path);

private:
    XmlNode& Owner(std::string_view keyPath, std::string_view& attribute);
    XmlNode& pdf_;
};

} // namespace corvane::conv
