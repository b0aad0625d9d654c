#pragma once
// Test fixtures: small Office packages written in the test itself, so a test shows the markup it
// depends on. Parts, their content types and relationships are declared; the content-type part
// and the relationship parts are written from them.
//
//     PackageBuilder b = PackageBuilder::word(R"(<w:body><w:p>...</w:p></w:body>)");
//     b.addRelationship("/word/document.xml", "rId9", "hyperlink", "https://example.com", true);
//     std::vector<uint8_t> docx = b.bytes();

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::office::testing {

inline constexpr const char* kWordNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";
inline constexpr const char* kSheetNamespaces =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
inline constexpr const char* kSlideNamespaces =
    R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

class PackageBuilder {
public:
    // A Word document whose body is `body` (the markup inside w:document, namespaces declared).
    static PackageBuilder word(const std::string& body);
    // A workbook with the given sheets (markup inside x:worksheet each) named Sheet1, Sheet2, ...
    static PackageBuilder workbook(const std::vector<std::string>& sheets);
    // A presentation with the given slides (markup inside p:sld each), 720 x 540 points.
    static PackageBuilder presentation(const std::vector<std::string>& slides);

    // A part with its content type, replacing one of the same name.
    PackageBuilder& addPart(const std::string& name, const std::string& contentType, std::string content);
    PackageBuilder& addBinaryPart(const std::string& name, const std::string& contentType,
                                  std::vector<uint8_t> content);
    PackageBuilder& removePart(const std::string& name);
    // A relationship of `source` ("/" for the package); the type is the short form
    // ("hyperlink", "officeDocument"), completed with the transitional folder.
    PackageBuilder& addRelationship(const std::string& source, const std::string& id,
                                    const std::string& type, const std::string& target,
                                    bool external = false);
    PackageBuilder& setCoreProperties(const std::string& innerXml);
    PackageBuilder& setAppProperties(const std::string& innerXml);

    std::vector<uint8_t> bytes() const;
    void save(const std::filesystem::path& file) const;

private:
    struct Part {
        std::string name;
        std::string contentType;
        std::vector<uint8_t> content;
    };
    struct Rel {
        std::string source, id, type, target;
        bool external;
    };
    std::vector<Part> parts_;
    std::vector<Rel> rels_;
};

// A zip with the given entries as they are (no content types, no relationships).
std::vector<uint8_t> zipOf(const std::vector<std::pair<std::string, std::string>>& entries);

// The package encrypted with agile encryption (SHA-512, AES-256, `spinCount` rounds) in a
// compound file, as Office writes it.
std::vector<uint8_t> encryptAgile(const std::vector<uint8_t>& package, const std::u16string& password,
                                  uint32_t spinCount = 1000);

void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

} // namespace corvane::office::testing
