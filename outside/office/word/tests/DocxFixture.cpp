#include "outside/office/word/tests/DocxFixture.h"

#include <zip.h>
#include <zlib.h>

#include <stdexcept>

#include "outside/office/xml/XmlTree.h"

namespace corvane::office::word::test {

const char* const kNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")";

namespace {

constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

std::string wrap(const char* root, const std::string& inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") + root +
           " " + kNamespaces + ">" + inner + "</" + root + ">";
}

void putBigEndian(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>((v >> s) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& data) {
    putBigEndian(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    putBigEndian(png, static_cast<uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

} // namespace

std::string solidPng(int width, int height, uint32_t rgb) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    putBigEndian(ihdr, static_cast<uint32_t>(width));
    putBigEndian(ihdr, static_cast<uint32_t>(height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<char>((rgb >> 16) & 0xFF));
            raw.push_back(static_cast<char>((rgb >> 8) & 0xFF));
            raw.push_back(static_cast<char>(rgb & 0xFF));
        }
    }
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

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
    links_.push_back({id, std::string(kRel) + "hyperlink", url, true});
    return *this;
}
DocxFixture& DocxFixture::picture(const std::string& id, int width, int height) {
    pictureSizes_.push_back({id, {width, height}});
    return *this;
}

std::map<std::string, std::string> DocxFixture::parts() const {
    std::map<std::string, std::string> out;
    std::vector<Relation> rels = links_;
    std::string overrides;
    auto addPart = [&](const std::string& name, const std::string& content, const char* relType,
                       const std::string& type, const std::string& id) {
        out["word/" + name] = content;
        rels.push_back({id, std::string(kRel) + relType, name, false});
        overrides += "<Override PartName=\"/word/" + name + "\" ContentType=\"" + type + "\"/>";
    };
    const std::string ct = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    out["word/document.xml"] = wrap("w:document", "<w:body>" + body_ + "</w:body>");
    if (!styles_.empty())
        addPart("styles.xml", wrap("w:styles", styles_), "styles", ct + "styles+xml", "rIdStyles");
    if (!settings_.empty())
        addPart("settings.xml", wrap("w:settings", settings_), "settings", ct + "settings+xml",
                "rIdSettings");
    if (!numbering_.empty())
        addPart("numbering.xml", wrap("w:numbering", numbering_), "numbering",
                ct + "numbering+xml", "rIdNumbering");
    if (!comments_.empty())
        addPart("comments.xml", wrap("w:comments", comments_), "comments", ct + "comments+xml",
                "rIdComments");
    const std::string separators =
        R"(<w:NOTE w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:NOTE>)"
        R"(<w:NOTE w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:NOTE>)";
    auto withSeparators = [&](const char* note) {
        std::string s = separators;
        for (size_t at; (at = s.find("NOTE")) != std::string::npos;)
            s.replace(at, 4, note);
        return s;
    };
    if (!footnotes_.empty())
        addPart("footnotes.xml", wrap("w:footnotes", withSeparators("footnote") + footnotes_),
                "footnotes", ct + "footnotes+xml", "rIdFootnotes");
    if (!endnotes_.empty())
        addPart("endnotes.xml", wrap("w:endnotes", withSeparators("endnote") + endnotes_),
                "endnotes", ct + "endnotes+xml", "rIdEndnotes");
    for (const auto& [id, xml] : headers_)
        addPart("header_" + id + ".xml", wrap("w:hdr", xml), "header", ct + "header+xml", id);
    for (const auto& [id, xml] : footers_)
        addPart("footer_" + id + ".xml", wrap("w:ftr", xml), "footer", ct + "footer+xml", id);
    for (const auto& [id, size] : pictureSizes_) {
        out["word/media/" + id + ".png"] = solidPng(size.first, size.second, 0x3366CC);
        rels.push_back({id, std::string(kRel) + "image", "media/" + id + ".png", false});
    }

    std::string docRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Relation& r : rels)
        docRels += "<Relationship Id=\"" + r.id + "\" Type=\"" + r.type + "\" Target=\"" +
                   r.target + "\"" + (r.external ? " TargetMode=\"External\"" : "") + "/>";
    docRels += "</Relationships>";
    out["word/_rels/document.xml.rels"] = docRels;

    std::string rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + std::string(kRel) +
        "officeDocument\" Target=\"word/document.xml\"/>";
    if (!core_.empty()) {
        rootRels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/"
                    "2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>";
        out["docProps/core.xml"] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cp:coreProperties "
            "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + core_ +
            "</cp:coreProperties>";
        overrides += "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
                     "vnd.openxmlformats-package.core-properties+xml\"/>";
    }
    rootRels += "</Relationships>";
    out["_rels/.rels"] = rootRels;
    out["[Content_Types].xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
        "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"" + std::string(kMainType) +
        "\"/>" + overrides + "</Types>";
    return out;
}

void DocxFixture::save(const std::filesystem::path& path) const {
    writeZip(path, parts());
}

void writeZip(const std::filesystem::path& path, const std::map<std::string, std::string>& parts) {
    std::filesystem::remove(path);
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, content] : parts) {
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("cannot add " + name);
        }
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw std::runtime_error("cannot write " + path.string());
    }
}

// ---------------------------------------------------------------------------------------------

MemoryPackage::MemoryPackage(std::map<std::string, std::string> parts) : parts_(std::move(parts)) {}

std::string MemoryPackage::mainPart() const {
    for (const PartRelationship& r : relationships(""))
        if (isRelationship(r.type, "officeDocument")) return r.target;
    return "word/document.xml";
}

std::optional<std::string> MemoryPackage::read(const std::string& part) const {
    auto it = parts_.find(part);
    if (it == parts_.end()) return std::nullopt;
    return it->second;
}

std::vector<PartRelationship> MemoryPackage::relationships(const std::string& part) const {
    std::string folder, file = part;
    if (size_t slash = part.rfind('/'); slash != std::string::npos) {
        folder = part.substr(0, slash + 1);
        file = part.substr(slash + 1);
    }
    auto it = parts_.find(folder + "_rels/" + file + ".rels");
    std::vector<PartRelationship> out;
    if (it == parts_.end()) return out;
    xml::Element root = xml::parse(it->second, "relationships");
    for (const xml::Element& r : root.children) {
        PartRelationship rel;
        rel.id = std::string(r.attr("Id"));
        rel.type = std::string(r.attr("Type"));
        rel.external = r.attr("TargetMode") == "External";
        std::string target(r.attr("Target"));
        rel.target = rel.external || target.starts_with("/") ? target.substr(target.starts_with("/") && !rel.external ? 1 : 0)
                                                              : folder + target;
        out.push_back(rel);
    }
    return out;
}

std::string MemoryPackage::contentType(const std::string& part) const {
    return part.ends_with(".png") ? "image/png" : "application/xml";
}

} // namespace corvane::office::word::test
