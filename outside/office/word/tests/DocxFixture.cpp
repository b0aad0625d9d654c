/*
 * Builds in-memory Word packages for tests from markup snippets. The fluent setters only store
 * strings and lists, so they can be called in any order. bytes() assembles everything anew on each
 * call: it wraps each snippet in its root element, adds it as a part under /word, and relates it
 * from the main document; package() and save() both go through bytes(). solidPng makes the image
 * parts, which are PNGs whose chunks carry zlib-compressed rows and CRC-32 checksums.
 */
#include "outside/office/word/tests/DocxFixture.h"

#include <zlib.h>

#include "outside/office/testing/PackageBuilder.h"

namespace corvane::office::word::test {

namespace {

// Declared on w:body, beside the namespaces the package builder declares on w:document.
constexpr const char* kMoreNamespaces =
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")";

// Content type prefix; bytes() appends each part's suffix, such as "styles+xml", to form the full
// type.
const std::string kCt = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Wraps a part's inner markup in an XML declaration and its root element. The root declares the
// builder's Word namespaces and the extra ones, so every prefix the body may use also resolves in
// styles, notes, headers and footers.
std::string part(const char* root, const std::string& inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") + root +
           " " + testing::kWordNamespaces + " " + kMoreNamespaces + ">" + inner + "</" + root + ">";
}

// Appends v as four bytes, most significant first, which is the byte order PNG uses for sizes,
// lengths and checksums; 0x01020304 becomes 01 02 03 04.
void putBigEndian(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// Appends one PNG chunk: the data length, the four-byte type, the data, then a CRC-32 over type
// and data but not the length. Empty data, as for IEND, still yields a twelve-byte chunk.
void chunk(std::string& png, const char* type, const std::string& data) {
    putBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    putBigEndian(png, static_cast<uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

} // namespace

std::string solidPng(int width, int height, uint32_t rgb) {
    // The standard PNG signature, which must come before any chunk.
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    putBigEndian(ihdr, static_cast<uint32_t>(width));
    putBigEndian(ihdr, static_cast<uint32_t>(height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    chunk(png, "IHDR", ihdr);
    // Each scanline is a filter byte of zero followed by three bytes per pixel, so a 4 by 4 image
    // gives 4 × (1 + 12) = 52 raw bytes.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<char>((rgb >> 16) & 0xFF));
            raw.push_back(static_cast<char>((rgb >> 8) & 0xFF));
            raw.push_back(static_cast<char>(rgb & 0xFF));
        }
    }
    // compressBound gives the largest output compress may need; compress then lowers size to the
    // real length, which the resize keeps.
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

// The single-part setters replace any earlier value, while header, footer, link and picture
// append, so several of each can be added.
DocxFixture& DocxFixture::body(std::string xml) { body_ = std::move(xml); return *this; }
DocxFixture& DocxFixture::styles(std::string xml) { styles_ = std::move(xml); return *this; }
DocxFixture& DocxFixture::settings(std::string xml) { settings_ = std::move(xml); return *this; }
DocxFixture& DocxFixture::numbering(std::string xml) { numbering_ = std::move(xml); return *this; }
DocxFixture& DocxFixture::comments(std::string xml) { comments_ = std::move(xml); return *this; }
DocxFixture& DocxFixture::footnotes(std::string xml) { footnotes_ = std::move(xml); return *this; }
DocxFixture& DocxFixture::endnotes(std::string xml) { endnotes_ = std::move(xml); return *this; }
DocxFixture& DocxFixture::core(std::string xml) { core_ = std::move(xml); return *this; }
DocxFixture& DocxFixture::header(const std::string& id, std::string xml) {
    headers_.emplace_back(id, std::move(xml));
    return *this;
}
DocxFixture& DocxFixture::footer(const std::string& id, std::string xml) {
    footers_.emplace_back(id, std::move(xml));
    return *this;
}
DocxFixture& DocxFixture::link(const std::string& id, const std::string& url) {
    links_.emplace_back(id, url);
    return *this;
}
// Only the size is stored here; the PNG itself is made in bytes().
DocxFixture& DocxFixture::picture(const std::string& id, int width, int height) {
    pictures_.push_back({id, {width, height}});
    return *this;
}

// The body is always written, wrapped in w:body with the extra namespaces; every other part is
// added only when it was set.
std::vector<uint8_t> DocxFixture::bytes() const {
    testing::PackageBuilder b = testing::PackageBuilder::word(
        std::string("<w:body ") + kMoreNamespaces + ">" + body_ + "</w:body>");
    const std::string main = "/word/document.xml";
    // Adds a part at /word/<name> and a relationship from the main document with the given id and
    // type; the target is the bare name, relative to the document's folder.
    auto add = [&](const std::string& name, const char* root, const std::string& inner,
                   const std::string& type, const std::string& rel, const std::string& id) {
        b.addPart("/word/" + name, kCt + type, part(root, inner));
        b.addRelationship(main, id, rel, name);
    };
    // An empty string counts as unset, so neither a part nor a relationship is written for it.
    if (!styles_.empty()) add("styles.xml", "w:styles", styles_, "styles+xml", "styles", "rIdStyles");
    if (!settings_.empty())
        add("settings.xml", "w:settings", settings_, "settings+xml", "settings", "rIdSettings");
    if (!numbering_.empty())
        add("numbering.xml", "w:numbering", numbering_, "numbering+xml", "numbering", "rIdNumbering");
    if (!comments_.empty())
        add("comments.xml", "w:comments", comments_, "comments+xml", "comments", "rIdComments");
    // Each notes part gets a separator (id -1) and a continuation separator (id 0) ahead of the
    // test's notes, so the notes a test adds should use other ids.
    auto separators = [](const std::string& note) {
        return "<w:" + note + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:" +
               note + "><w:" + note + " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r>"
               "<w:continuationSeparator/></w:r></w:p></w:" + note + ">";
    };
    if (!footnotes_.empty())
        add("footnotes.xml", "w:footnotes", separators("footnote") + footnotes_, "footnotes+xml",
            "footnotes", "rIdFootnotes");
    if (!endnotes_.empty())
        add("endnotes.xml", "w:endnotes", separators("endnote") + endnotes_, "endnotes+xml",
            "endnotes", "rIdEndnotes");
    // Header and footer parts are named after their relationship id; a footer with id rIdF becomes
    // footer_rIdF.xml.
    for (const auto& [id, xml] : headers_)
        add("header_" + id + ".xml", "w:hdr", xml, "header+xml", "header", id);
    for (const auto& [id, xml] : footers_)
        add("footer_" + id + ".xml", "w:ftr", xml, "footer+xml", "footer", id);
    // A link adds only a relationship, whose target is the URL itself rather than a part.
    for (const auto& [id, url] : links_)
        b.addRelationship(main, id, "hyperlink", url, true);
    // Every picture is a solid 0x3366CC PNG of the requested size, stored at /word/media/<id>.png
    // and related under the same id.
    for (const auto& [id, size] : pictures_) {
        const std::string png = solidPng(size.first, size.second, 0x3366CC);
        b.addBinaryPart("/word/media/" + id + ".png", "image/png",
                        std::vector<uint8_t>(png.begin(), png.end()));
        b.addRelationship(main, id, "image", "media/" + id + ".png");
    }
    if (!core_.empty()) b.setCoreProperties(core_);
    return b.bytes();
}

// Writes exactly what bytes() returns.
void DocxFixture::save(const std::filesystem::path& path) const {
    testing::writeFile(path, bytes());
}

} // namespace corvane::office::word::test
