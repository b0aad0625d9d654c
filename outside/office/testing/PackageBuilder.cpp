/*
 * Assembles Office Open XML packages in memory for tests, and can wrap a finished package in an
 * agile-encrypted compound file. The factory functions seed a builder with a main part and its
 * relationships. addPart, addRelationship and the property setters then add to parts_ and rels_ in
 * call order. bytes() turns those two lists into a content-type part, one relationship part per
 * distinct source, and the parts themselves, and zipOf zips them. save and writeFile only put that
 * zip on disk, and encryptAgile works on finished package bytes without any builder state.
 */
#include "outside/office/testing/PackageBuilder.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zip.h>

#include "platform/storage/CompoundFileWriter.h"

namespace corvane::office::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Prefixes that bytes() puts before a short relationship type: the package folder for types
// starting with "metadata/", the office-document folder for all others; a type that already holds
// "://" is written as given.
const char* kRelFolder = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* kPackageRelFolder = "http://schemas.openxmlformats.org/package/2006/relationships/";

// Names the part that holds a source's relationships by inserting _rels before the last path
// segment: "/xl/workbook.xml" splits at index 3 into "/xl" + "/_rels/" + "workbook.xml" + ".rels".
// The package itself ("/" or empty) maps to "/_rels/.rels".
std::string relationshipsPart(const std::string& source)
{
    if (source == "/" || source.empty())
        return "/_rels/.rels";
    const size_t slash = source.rfind('/');
    return source.substr(0, slash) + "/_rels/" + source.substr(slash + 1) + ".rels";
}

// Escapes the four characters that would end or break a double-quoted attribute value; apostrophes
// pass through, and every attribute bytes() writes is double-quoted.
std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

} // namespace

// Builds the archive in a growable in-memory libzip source. zip_source_keep holds an extra
// reference so the buffer outlives zip_close, which releases the archive's own reference, and the
// finished bytes are then read back out of that same source. Entry data is referenced rather than
// copied, so `entries` must stay alive until zip_close writes it.
std::vector<uint8_t> zipOf(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("cannot create a zip in memory");
    zip_source_keep(source);
    for (const auto& [name, content] : entries) {
        zip_source_t* data = zip_source_buffer(zip, content.data(), content.size(), 0);
        // ZIP_FL_OVERWRITE lets a later entry with a repeated name replace the earlier one instead
        // of failing; names are flagged as UTF-8.
        if (zip_file_add(zip, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add rejects still belongs to the caller, so it is freed
            // before throwing.
            zip_source_free(data);
            throw std::runtime_error("cannot add " + name + " to a zip");
        }
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error("cannot write a zip in memory");
    Bytes out;
    zip_stat_t st;
    // Reopens the kept source to read what zip_close wrote; if it cannot be opened, the result
    // stays empty.
    if (zip_source_open(source) == 0) {
        zip_source_stat(source, &st);
        out.resize(size_t(st.size));
        zip_source_read(source, out.data(), out.size());
        zip_source_close(source);
    }
    // Drops the reference taken by zip_source_keep, which frees the buffer.
    zip_source_free(source);
    zip_error_fini(&error);
    return out;
}

// Relationship targets are relative to the source's folder, so the package-level target has no
// leading slash.
PackageBuilder PackageBuilder::word(const std::string& body)
{
    PackageBuilder b;
    b.addPart("/word/document.xml",
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
              std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )") +
                  kWordNamespaces + ">" + body + "</w:document>");
    b.addRelationship("/", "rId1", "officeDocument", "word/document.xml");
    return b;
}

// Sheet i (counting from 1) becomes /xl/worksheets/sheet<i>.xml, named Sheet<i>, with sheetId i
// and rId<i> from the workbook; two sheets give rId1 and rId2. These ids and the package's rId1
// sit in different relationship parts, so they do not collide. An empty vector gives a workbook
// with an empty sheets element.
PackageBuilder PackageBuilder::workbook(const std::vector<std::string>& sheets)
{
    PackageBuilder b;
    std::string list;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        list += R"(<sheet name="Sheet)" + n + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
        b.addPart("/xl/worksheets/sheet" + n + ".xml",
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
                  std::string("<worksheet ") + kSheetNamespaces + ">" + sheets[i] + "</worksheet>");
        b.addRelationship("/xl/workbook.xml", "rId" + n, "worksheet", "worksheets/sheet" + n + ".xml");
    }
    b.addPart("/xl/workbook.xml",
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
              std::string("<workbook ") + kSheetNamespaces + "><sheets>" + list + "</sheets></workbook>");
    b.addRelationship("/", "rId1", "officeDocument", "xl/workbook.xml");
    return b;
}

// Each slide's sldId starts at 256 (256, 257, ...) while its relationship id starts at rId1. The
// slide size of 9144000 by 6858000 EMU is 720 by 540 points at 12700 EMU a point.
PackageBuilder PackageBuilder::presentation(const std::vector<std::string>& slides)
{
    PackageBuilder b;
    std::string list;
    for (size_t i = 0; i < slides.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        list += R"(<p:sldId id=")" + std::to_string(256 + i) + R"(" r:id="rId)" + n + R"("/>)";
        b.addPart("/ppt/slides/slide" + n + ".xml",
                  "application/vnd.openxmlformats-officedocument.presentationml.slide+xml",
                  std::string("<p:sld ") + kSlideNamespaces + ">" + slides[i] + "</p:sld>");
        b.addRelationship("/ppt/presentation.xml", "rId" + n, "slide", "slides/slide" + n + ".xml");
    }
    b.addPart("/ppt/presentation.xml",
              "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
              std::string("<p:presentation ") + kSlideNamespaces + "><p:sldIdLst>" + list +
                  R"(</p:sldIdLst><p:sldSz cx="9144000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/></p:presentation>)");
    b.addRelationship("/", "rId1", "officeDocument", "ppt/presentation.xml");
    return b;
}

PackageBuilder& PackageBuilder::addPart(const std::string& name, const std::string& contentType,
                                        std::string content)
{
    return addBinaryPart(name, contentType, bytesOf(content));
}

// Removing first keeps part names unique, so each name gets exactly one Override and one zip
// entry, taken from its latest content; a replaced part moves to the end of the list.
PackageBuilder& PackageBuilder::addBinaryPart(const std::string& name, const std::string& contentType,
                                              std::vector<uint8_t> content)
{
    removePart(name);
    parts_.push_back({name, contentType, std::move(content)});
    return *this;
}

PackageBuilder& PackageBuilder::removePart(const std::string& name)
{
    std::erase_if(parts_, [&](const Part& p) { return p.name == name; });
    return *this;
}

// Appends without checking ids or targets; a repeated id is written as often as it is added.
PackageBuilder& PackageBuilder::addRelationship(const std::string& source, const std::string& id,
                                                const std::string& type, const std::string& target,
                                                bool external)
{
    rels_.push_back({source, id, type, target, external});
    return *this;
}

// Calling it again replaces the part through addPart, and replaces the package relationship by
// erasing the earlier one first. The "metadata/" prefix makes bytes() resolve the type against the
// package folder.
PackageBuilder& PackageBuilder::setCoreProperties(const std::string& innerXml)
{
    addPart("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
            R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
            R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
            R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)" +
                innerXml + "</cp:coreProperties>");
    std::erase_if(rels_, [](const Rel& r) { return r.source == "/" && r.type == "metadata/core-properties"; });
    return addRelationship("/", "rIdCore", "metadata/core-properties", "docProps/core.xml");
}

// Same replacement as setCoreProperties; "extended-properties" has no "metadata/" prefix, so it
// resolves against the office-document folder.
PackageBuilder& PackageBuilder::setAppProperties(const std::string& innerXml)
{
    addPart("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml",
            R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
            R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)" +
                innerXml + "</Properties>");
    std::erase_if(rels_, [](const Rel& r) { return r.source == "/" && r.type == "extended-properties"; });
    return addRelationship("/", "rIdApp", "extended-properties", "docProps/app.xml");
}

// Order inside the zip: [Content_Types].xml, then the relationship parts in the order their
// sources first appear, then the parts in insertion order. Every part gets an Override; Defaults
// cover .rels and .xml.
std::vector<uint8_t> PackageBuilder::bytes() const
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::string types = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                        R"(<Default Extension="xml" ContentType="application/xml"/>)";
    for (const Part& p : parts_)
        types += R"(<Override PartName=")" + escaped(p.name) + R"(" ContentType=")" + escaped(p.contentType) + R"("/>)";
    types += "</Types>";
    entries.emplace_back("[Content_Types].xml", types);

    // Keeps each distinct source once, in first-seen order, so all of a source's relationships go
    // into one part.
    std::vector<std::string> sources;
    for (const Rel& r : rels_)
        if (std::find(sources.begin(), sources.end(), r.source) == sources.end())
            sources.push_back(r.source);
    for (const std::string& source : sources) {
        std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
        for (const Rel& r : rels_) {
            if (r.source != source)
                continue;
            // rfind from position 0 can only match at the start, so this is a prefix test:
            // "metadata/core-properties" is true, "hyperlink" false.
            const bool packageType = r.type.rfind("metadata/", 0) == 0;
            const std::string type = r.type.find("://") != std::string::npos
                                         ? r.type
                                         : (packageType ? kPackageRelFolder : kRelFolder) + r.type;
            xml += R"(<Relationship Id=")" + escaped(r.id) + R"(" Type=")" + escaped(type) + R"(" Target=")" +
                   escaped(r.target) + (r.external ? R"(" TargetMode="External"/>)" : R"("/>)");
        }
        xml += "</Relationships>";
        // relationshipsPart returns an absolute name; substr(1) removes the slash to make the
        // entry name, e.g. "_rels/.rels".
        entries.emplace_back(relationshipsPart(source).substr(1), xml);
    }
    // Part names are expected to start with "/"; the first character is dropped for the zip entry.
    for (const Part& p : parts_)
        entries.emplace_back(p.name.substr(1), std::string(p.content.begin(), p.content.end()));
    return zipOf(entries);
}

// Binary mode keeps the bytes untranslated, and the stream is checked after the write, so a failed
// open or a short write both throw.
void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void PackageBuilder::save(const std::filesystem::path& file) const
{
    writeFile(file, bytes());
}

namespace {

// n random bytes from OpenSSL's generator; n must fit in an int.
Bytes random(size_t n)
{
    Bytes b(n);
    RAND_bytes(b.data(), int(n));
    return b;
}

// Hashes the pieces as if they were concatenated in order; the result is always 64 bytes.
Bytes sha512(std::initializer_list<Bytes> pieces)
{
    Bytes out(64);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha512(), nullptr);
    for (const Bytes& p : pieces)
        EVP_DigestUpdate(ctx, p.data(), p.size());
    unsigned n = 0;
    EVP_DigestFinal_ex(ctx, out.data(), &n);
    EVP_MD_CTX_free(ctx);
    return out;
}

// Low byte first: le32(1) is 01 00 00 00.
Bytes le32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// High byte first: be64(1) is seven zero bytes and then 01.
Bytes be64(uint64_t v)
{
    Bytes b(8);
    for (int i = 0; i < 8; ++i)
        b[size_t(i)] = uint8_t(v >> (56 - 8 * i));
    return b;
}

// Truncates to n, or pads with 0x36 up to n; encryptAgile uses it to cut 64-byte hashes to 32-byte
// keys and 16-byte IVs.
Bytes fitted(Bytes b, size_t n)
{
    b.resize(n, 0x36);
    return b;
}

// Zero-pads up to a multiple of 16 and turns OpenSSL padding off, so output length equals padded
// input length: 20 bytes encrypt to 32, 16 stay 16. The extra 16 bytes of buffer are headroom,
// trimmed by the final resize.
Bytes aes256cbc(const Bytes& key, const Bytes& iv, Bytes data)
{
    data.resize((data.size() + 15) / 16 * 16, 0);
    Bytes out(data.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), int(data.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(size_t(n + tail));
    return out;
}

// EVP_EncodeBlock writes 4 characters per 3 input bytes plus a NUL, so the string is sized for
// that and trimmed to the returned count: 16 bytes give 24 characters.
std::string base64(const Bytes& b)
{
    std::string out(4 * ((b.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(), int(b.size()));
    out.resize(size_t(n));
    return out;
}

} // namespace

// The package is encrypted under a random 32-byte secret, and the password only protects that
// secret. The password hash is sha512(passwordSalt + password), rehashed spinCount times with the
// round number prepended as le32. derived(block) hashes that with an 8-byte big-endian block value
// and keeps 32 bytes, so each fixed block value gives its own key.
std::vector<uint8_t> encryptAgile(const std::vector<uint8_t>& package, const std::u16string& password,
                                  uint32_t spinCount)
{
    const Bytes keySalt = random(16), passwordSalt = random(16), secret = random(32),
                verifier = random(16), hmacKey = random(64);
    Bytes pw;
    // Each UTF-16 unit is written low byte first.
    for (char16_t c : password) {
        pw.push_back(uint8_t(c));
        pw.push_back(uint8_t(c >> 8));
    }
    Bytes h = sha512({passwordSalt, pw});
    for (uint32_t i = 0; i < spinCount; ++i)
        h = sha512({le32(i), h});
    auto derived = [&](uint64_t block) { return fitted(sha512({h, be64(block)}), 32); };

    // The stream begins with the package length as 8 little-endian bytes.
    Bytes stream;
    const uint64_t size = package.size();
    for (int i = 0; i < 8; ++i)
        stream.push_back(uint8_t(size >> (8 * i)));
    // Encrypts each 4096-byte segment separately, with the IV taken from the first 16 bytes of
    // sha512(keySalt + le32(segment)). A 10000-byte package gives segments 0, 1 and 2 of 4096,
    // 4096 and 1808 bytes.
    for (size_t at = 0, segment = 0; at < package.size(); at += 4096, ++segment) {
        const Bytes plain(package.begin() + long(at), package.begin() + long(std::min(at + 4096, package.size())));
        const Bytes enc = aes256cbc(secret, fitted(sha512({keySalt, le32(uint32_t(segment))}), 16), plain);
        stream.insert(stream.end(), enc.begin(), enc.end());
    }
    unsigned char mac[64];
    unsigned macSize = 0;
    // The HMAC covers the whole stream, including the length prefix. Both hmacKey and the MAC are
    // stored encrypted under the secret in dataIntegrity.
    HMAC(EVP_sha512(), hmacKey.data(), 64, stream.data(), stream.size(), mac, &macSize);

    const std::string common = R"(saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" )";
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">)"
        "<keyData " + common + R"(saltValue=")" + base64(keySalt) + R"("/>)"
        R"(<dataIntegrity encryptedHmacKey=")" +
        base64(aes256cbc(secret, fitted(sha512({keySalt, be64(0x5fb2ad010cb9e1f6)}), 16), hmacKey)) +
        R"(" encryptedHmacValue=")" +
        base64(aes256cbc(secret, fitted(sha512({keySalt, be64(0xa0677f02b22c8433)}), 16), Bytes(mac, mac + macSize))) +
        R"("/><keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">)"
        R"(<p:encryptedKey spinCount=")" + std::to_string(spinCount) + R"(" )" + common + R"(saltValue=")" +
        base64(passwordSalt) + R"(" encryptedVerifierHashInput=")" +
        base64(aes256cbc(derived(0xfea7d2763b4b9e79), passwordSalt, verifier)) +
        R"(" encryptedVerifierHashValue=")" +
        base64(aes256cbc(derived(0xd7aa0f6d3061344e), passwordSalt, sha512({verifier}))) +
        R"(" encryptedKeyValue=")" + base64(aes256cbc(derived(0x146e0be7abacd0d6), passwordSalt, secret)) +
        R"("/></keyEncryptor></keyEncryptors></encryption>)";
    // info is a fixed 8-byte header followed directly by the XML, with no terminator.
    Bytes info = {4, 0, 4, 0, 0x40, 0, 0, 0};
    info.insert(info.end(), xml.begin(), xml.end());

    // Both streams go into one compound file, which is the function's result.
    platform::CompoundFileWriter writer;
    writer.addStream("EncryptionInfo", info);
    writer.addStream("EncryptedPackage", stream);
    return writer.toBytes();
}

} // namespace corvane::office::testing
