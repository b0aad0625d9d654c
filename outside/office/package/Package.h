#pragma once
// An Office document opened by its content, whatever its file is called: an OOXML package (zip),
// an encrypted package (a compound file holding EncryptionInfo and EncryptedPackage, opened with
// a password), or a legacy binary file (.doc/.xls/.ppt content), which is converted to a package
// first when a converter is installed (LegacyConverter.h).
//
//     Package pkg = Package::open("report.doc");             // throws PackageError
//     if (pkg.kind() == DocumentKind::Word) {
//         xml::Element doc = pkg.partXml(pkg.mainPart());    // "/word/document.xml"
//         for (const Relationship& r : pkg.relationships(pkg.mainPart())) ...
//     }
//
// Parts are read when asked for, under the zip limits. The kind of document comes from the
// content type of the main part, which the package relationship "officeDocument" names.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/office/package/DocumentKind.h"
#include "outside/office/package/DocumentProperties.h"
#include "outside/office/package/LegacyConverter.h"
#include "outside/office/package/PackageError.h"
#include "outside/office/package/ZipReader.h"
#include "outside/office/xml/XmlTree.h"

namespace corvane::office {

// Where the package came from.
enum class SourceFormat { Package, EncryptedPackage, LegacyBinary };

struct OpenOptions {
    // The password of an encrypted file; none: such a file fails with PasswordRequired.
    std::optional<std::u16string> password;
    ZipLimits limits;
    LegacyConversion legacy;
};

struct Relationship {
    std::string id;
    std::string type;   // shortened: "hyperlink", "officeDocument" (PartNames.h)
    std::string target; // a part name, or the target as written when external
    bool external = false;
};

class Package {
public:
    static Package open(const std::filesystem::path& file, const OpenOptions& options = {});
    static Package fromBytes(std::vector<uint8_t> bytes, const OpenOptions& options = {});

    Package(Package&&) noexcept;
    Package& operator=(Package&&) noexcept;
    ~Package();

    DocumentKind kind() const { return kind_; }
    SourceFormat source() const { return source_; }
    const std::string& mainPart() const { return mainPart_; }
    const std::string& mainContentType() const { return mainContentType_; }

    std::vector<std::string> partNames() const;
    bool hasPart(std::string_view partName) const;
    // The part's bytes; throws PackageError (Damaged) when there is no such part.
    std::vector<uint8_t> partBytes(std::string_view partName) const;
    // The part's markup (xml/XmlTree.h); markup that does not read is damage (PackageError).
    xml::Element partXml(std::string_view partName) const;
    // The part's content type from [Content_Types].xml (override, else default by extension).
    std::string contentType(std::string_view partName) const;

    // The relationships of a part ("/" for the package's own), in file order; none when it has
    // no relationship part. A relationship part that does not read is damage.
    const std::vector<Relationship>& relationships(std::string_view sourcePart) const;
    const Relationship* relationship(std::string_view sourcePart, std::string_view id) const;
    // The first internal target of a type ("styles", "comments"), if there is one.
    std::optional<std::string> relatedPart(std::string_view sourcePart, std::string_view type) const;

    // Core and application properties (empty when the package has none).
    const DocumentProperties& properties() const { return properties_; }

private:
    Package() = default;
    void load();

    std::unique_ptr<ZipReader> zip_;
    mutable std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
    std::map<std::string, std::string> defaults_;  // extension (lower case) -> content type
    std::map<std::string, std::string> overrides_; // part name (lower case) -> content type
    mutable std::map<std::string, std::vector<Relationship>> relationships_; // by lower-case part
    DocumentKind kind_ = DocumentKind::Word;
    SourceFormat source_ = SourceFormat::Package;
    std::string mainPart_;
    std::string mainContentType_;
    DocumentProperties properties_;
};

// Markup of a part, with markup that does not read reported as damage (PackageError).
xml::Element parsePart(std::span<const uint8_t> bytes, std::string_view partName);

// The kind of document a main part's content type names; none for other types.
std::optional<DocumentKind> kindOfContentType(std::string_view contentType);

// What a file holds, told from its content without a password or a conversion: the container
// and, when the content tells, the kind of document (an encrypted package hides it; the file's
// extension is the guess then).
struct FileDescription {
    enum class Container { Package, EncryptedPackage, LegacyBinary, Unknown };
    Container container = Container::Unknown;
    std::optional<DocumentKind> kind;
};
FileDescription describeFile(const std::filesystem::path& file);

// The host that opens a file: the kind its content tells, else the one its extension names
// (.doc, .docx, .xls, .xlsx, .ppt, .pptx and their relatives). Throws PackageError (NotFound,
// NotOfficeDocument) when neither tells.
DocumentKind hostKindOf(const std::filesystem::path& file);

} // namespace corvane::office
