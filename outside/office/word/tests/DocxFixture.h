#pragma once
// Small Word documents for tests, written from markup snippets: the body, styles, notes,
// comments, headers and pictures a test needs, with the package's content types and
// relationships filled in. A fixture is read in memory (MemoryPackage) or saved as a .docx.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "outside/office/word/model/PackageAccess.h"

namespace corvane::office::word::test {

// The namespace declarations every snippet may use (w, r, wp, a, pic, wps, mc, v, o, m).
extern const char* const kNamespaces;

class DocxFixture {
public:
    // The content of w:body (paragraphs, tables, the final w:sectPr).
    DocxFixture& body(std::string xml);
    // The content of w:styles.
    DocxFixture& styles(std::string xml);
    DocxFixture& settings(std::string xml);
    DocxFixture& numbering(std::string xml);
    // w:comment elements, w:footnote / w:endnote elements (the separators are added).
    DocxFixture& comments(std::string xml);
    DocxFixture& footnotes(std::string xml);
    DocxFixture& endnotes(std::string xml);
    // A header or footer part (the content of w:hdr / w:ftr); its relationship id is `id`.
    DocxFixture& header(const std::string& id, std::string xml);
    DocxFixture& footer(const std::string& id, std::string xml);
    // An external hyperlink target with relationship id `id`.
    DocxFixture& link(const std::string& id, const std::string& url);
    // A PNG picture part (a tiny solid image) with relationship id `id`.
    DocxFixture& picture(const std::string& id, int width = 4, int height = 4);
    // Core properties (the content of cp:coreProperties).
    DocxFixture& core(std::string xml);

    // The package's parts by name.
    std::map<std::string, std::string> parts() const;
    void save(const std::filesystem::path& path) const;

private:
    struct Relation {
        std::string id, type, target;
        bool external = false;
    };
    std::string body_, styles_, settings_, numbering_, comments_, footnotes_, endnotes_, core_;
    std::vector<std::pair<std::string, std::string>> headers_, footers_, pictures_;
    std::vector<Relation> links_;
    std::vector<std::pair<std::string, std::pair<int, int>>> pictureSizes_;
};

// A package over parts held in memory.
class MemoryPackage : public PackageAccess {
public:
    explicit MemoryPackage(std::map<std::string, std::string> parts);
    std::string mainPart() const override;
    std::optional<std::string> read(const std::string& part) const override;
    std::vector<PartRelationship> relationships(const std::string& part) const override;
    std::string contentType(const std::string& part) const override;

private:
    std::map<std::string, std::string> parts_;
};

// Writes a zip archive of the parts.
void writeZip(const std::filesystem::path& path, const std::map<std::string, std::string>& parts);

// A 1-bit-free, 8-bit RGB PNG of one colour.
std::string solidPng(int width, int height, uint32_t rgb);

} // namespace corvane::office::word::test
