#pragma once
// Small Word documents for tests, written from markup snippets: the body, styles, notes,
// comments, headers and pictures a test needs, as a package (the project's PackageBuilder) that
// is opened in memory or saved as a .docx.

#include <filesystem>
#include <string>
#include <vector>

#include "outside/office/package/Package.h"

namespace corvane::office::word::test {

class DocxFixture {
public:
    // The content of w:body (paragraphs, tables, the final w:sectPr). The prefixes w, r, wp, a,
    // pic, wps, mc, v, o and m are declared.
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
    // A PNG picture part of one colour with relationship id `id`.
    DocxFixture& picture(const std::string& id, int width = 4, int height = 4);
    // Core properties (the content of cp:coreProperties).
    DocxFixture& core(std::string xml);

    std::vector<uint8_t> bytes() const;
    Package package() const { return Package::fromBytes(bytes()); }
    void save(const std::filesystem::path& path) const;

private:
    std::string body_, styles_, settings_, numbering_, comments_, footnotes_, endnotes_, core_;
    std::vector<std::pair<std::string, std::string>> headers_, footers_, links_;
    std::vector<std::pair<std::string, std::pair<int, int>>> pictures_;
};

// A PNG of one colour (0xRRGGBB).
std::string solidPng(int width, int height, uint32_t rgb);

} // namespace corvane::office::word::test
