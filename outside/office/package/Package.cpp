/*
 * Opens a Word, Excel or PowerPoint file as an OPC package and answers questions about its parts.
 * fromBytes sniffs the bytes: a zip is read directly, an encrypted compound file is decrypted with
 * the given password, and legacy binary files, whether in a compound file or a bare BIFF stream,
 * are converted through LibreOffice. Every path ends with a ZipReader and a call to load. load
 * fills the content-type maps, finds the main part through the root officeDocument relationship
 * and reads the document properties. Relationship lists are parsed on first request and cached per
 * lowercased source part, with mutex_ guarding that cache and the zip reads in partBytes.
 */
#include "outside/office/package/Package.h"

#include <fstream>
#include <iterator>

#include "outside/office/package/Encryption.h"
#include "outside/office/package/PartNames.h"
#include "platform/storage/CompoundFile.h"

namespace corvane::office {
namespace {

using Kind = PackageError::Kind;
// 2 << 30 is 2,147,483,648 bytes, the "2 GB" of the TooLarge message.
constexpr uint64_t kMaxFileSize = 2ull << 30;

std::vector<uint8_t> readFile(const std::filesystem::path& file)
{
    std::error_code ec;
    // A missing path, a folder and a failed status check all report NotFound.
    if (!std::filesystem::is_regular_file(file, ec))
        throw PackageError(Kind::NotFound, "The file " + file.string() + " does not exist");
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (ec)
        throw PackageError(Kind::NotFound, "The file " + file.string() + " cannot be read");
    if (size > kMaxFileSize)
        throw PackageError(Kind::TooLarge, "The file " + file.string() + " is larger than 2 GB");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw PackageError(Kind::NotFound, "The file " + file.string() + " cannot be opened");
    std::vector<uint8_t> bytes(size_t(size), 0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // Fewer bytes than the size taken earlier counts as unreadable.
    if (in.gcount() != std::streamsize(size))
        throw PackageError(Kind::NotFound, "The file " + file.string() + " cannot be read");
    return bytes;
}

bool looksLikeCompoundFile(std::span<const uint8_t> b)
{
    static const uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return b.size() >= 8 && std::equal(std::begin(kSignature), std::end(kSignature), b.begin());
}

// A worksheet stream without a compound file around it (BIFF2 to BIFF5 files from old Excel):
// it begins with a BOF record of one of those versions.
bool looksLikeBareBiff(std::span<const uint8_t> b)
{
    if (b.size() < 8)
        return false;
    // Type and length are little-endian 16-bit values; one of the listed BOF types with a 4 to 20
    // byte body passes.
    const uint16_t type = uint16_t(b[0] | b[1] << 8);
    const uint16_t length = uint16_t(b[2] | b[3] << 8);
    return (type == 0x0009 || type == 0x0209 || type == 0x0409 || type == 0x0809) && length >= 4 &&
           length <= 20;
}

std::optional<DocumentKind> legacyKind(const platform::CompoundFile& cf)
{
    // Tested in this order, so a file holding both WordDocument and Workbook counts as Word.
    if (cf.find("WordDocument"))
        return DocumentKind::Word;
    if (cf.find("Workbook") || cf.find("Book"))
        return DocumentKind::Excel;
    if (cf.find("PowerPoint Document"))
        return DocumentKind::PowerPoint;
    return std::nullopt;
}

// Whether a legacy file says it is encrypted: Word's fEncrypted bit, a FILEPASS record at the
// start of Excel's workbook globals, PowerPoint's encrypted-summary stream.
bool legacyEncrypted(const platform::CompoundFile& cf, DocumentKind kind)
{
    try {
        switch (kind) {
        case DocumentKind::Word: {
            const std::vector<uint8_t> fib = cf.readStream("WordDocument");
            // Tests the lowest bit of byte 0x0B of the WordDocument stream.
            return fib.size() > 0x0B && (fib[0x0B] & 0x01);
        }
        case DocumentKind::Excel: {
            const std::vector<uint8_t> s = cf.readStream(cf.find("Workbook") ? "Workbook" : "Book");
            size_t at = 0;
            // Walks at most 64 records from the stream's start, each a 4-byte header plus its
            // length, stopping early at the globals' end or the stream's end.
            for (int n = 0; n < 64 && at + 4 <= s.size(); ++n) {
                const uint16_t type = uint16_t(s[at] | s[at + 1] << 8);
                const uint16_t length = uint16_t(s[at + 2] | s[at + 3] << 8);
                if (type == 0x002F)
                    return true;
                if (type == 0x000A) // EOF of the globals
                    break;
                at += 4 + length;
            }
            return false;
        }
        case DocumentKind::PowerPoint:
            return cf.find("EncryptedSummary").has_value();
        }
    } catch (const platform::CompoundFileError&) {
    }
    // A stream that cannot be read counts as not encrypted, which leaves the file to the
    // converter.
    return false;
}

std::optional<DocumentKind> kindOfExtension(const std::filesystem::path& file)
{
    // The extension is lowercased, so .DOCX and .docx match alike.
    const std::string ext = lowerAscii(file.extension().string());
    for (const char* e : {".doc", ".docx", ".docm", ".dot", ".dotx", ".dotm", ".rtf"})
        if (ext == e)
            return DocumentKind::Word;
    for (const char* e : {".xls", ".xlsx", ".xlsm", ".xlt", ".xltx", ".xltm", ".xlsb"})
        if (ext == e)
            return DocumentKind::Excel;
    for (const char* e : {".ppt", ".pptx", ".pptm", ".pps", ".ppsx", ".ppsm", ".pot", ".potx", ".potm"})
        if (ext == e)
            return DocumentKind::PowerPoint;
    return std::nullopt;
}

const char* nameOf(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Excel: return "Excel";
    case DocumentKind::PowerPoint: return "PowerPoint";
    case DocumentKind::Word: break;
    }
    return "Word";
}

} // namespace

xml::Element parsePart(std::span<const uint8_t> bytes, std::string_view partName)
{
    // XML errors become Damaged, so callers handle PackageError alone.
    try {
        return xml::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                          partName);
    } catch (const xml::XmlError& e) {
        throw PackageError(Kind::Damaged, std::string("The document is damaged: ") + e.what());
    }
}

std::optional<DocumentKind> kindOfContentType(std::string_view type)
{
    const std::string t = lowerAscii(type);
    auto has = [&](std::string_view s) { return t.find(s) != std::string::npos; };
    // Matching is case-insensitive on substrings, and a type without ".main" yields none before
    // the kind lists are consulted.
    if (!has(".main"))
        return std::nullopt;
    if (has("wordprocessingml.document") || has("wordprocessingml.template") || has("ms-word.document") ||
        has("ms-word.template"))
        return DocumentKind::Word;
    if (has("spreadsheetml.sheet") || has("spreadsheetml.template") || has("ms-excel.sheet.macroenabled") ||
        has("ms-excel.template"))
        return DocumentKind::Excel;
    if (has("presentationml.presentation") || has("presentationml.slideshow") ||
        has("presentationml.template") || has("ms-powerpoint.presentation") ||
        has("ms-powerpoint.slideshow") || has("ms-powerpoint.template"))
        return DocumentKind::PowerPoint;
    return std::nullopt;
}

Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;
Package::~Package() = default;

Package Package::open(const std::filesystem::path& file, const OpenOptions& options)
{
    return fromBytes(readFile(file), options);
}

Package Package::fromBytes(std::vector<uint8_t> bytes, const OpenOptions& options)
{
    Package pkg;
    // Zip is tested first, so a zip never reaches the compound-file checks.
    if (ZipReader::looksLikeZip(bytes)) {
        pkg.zip_ = std::make_unique<ZipReader>(std::move(bytes), options.limits);
    } else if (looksLikeCompoundFile(bytes)) {
        std::optional<platform::CompoundFile> cf;
        try {
            cf.emplace(platform::CompoundFile::fromBuffer(bytes)); // kept: a converter needs them
        } catch (const platform::CompoundFileError& e) {
            throw PackageError(Kind::Damaged, std::string("The file is a damaged compound file (") + e.what() + ")");
        }
        if (isEncryptedPackage(*cf)) {
            // Without a password this stops with PasswordRequired before any decryption is tried.
            if (!options.password)
                throw PackageError(Kind::PasswordRequired, "The document is protected by a password");
            pkg.zip_ = std::make_unique<ZipReader>(decryptPackage(*cf, *options.password), options.limits);
            pkg.source_ = SourceFormat::EncryptedPackage;
        } else if (const auto kind = legacyKind(*cf)) {
            // Encrypted legacy files are refused before a converter is ever started.
            if (legacyEncrypted(*cf, *kind))
                throw PackageError(Kind::UnsupportedEncryption,
                                   std::string("The legacy ") + nameOf(*kind) +
                                       " file is encrypted with a scheme that cannot be opened here; "
                                       "save it in the newer format with a password instead");
            pkg.zip_ = std::make_unique<ZipReader>(convertLegacyFile(bytes, *kind, options.legacy),
                                                   options.limits);
            pkg.source_ = SourceFormat::LegacyBinary;
        } else {
            throw PackageError(Kind::NotOfficeDocument,
                               "The file is a compound file but not a Word, Excel or PowerPoint document");
        }
    } else if (looksLikeBareBiff(bytes)) {
        // A bare BIFF stream has no stream names to tell its kind, so it is always converted as
        // Excel.
        pkg.zip_ = std::make_unique<ZipReader>(convertLegacyFile(bytes, DocumentKind::Excel, options.legacy),
                                               options.limits);
        pkg.source_ = SourceFormat::LegacyBinary;
    } else {
        throw PackageError(Kind::NotOfficeDocument,
                           "The file is not a Word, Excel or PowerPoint document");
    }
    // load runs on every path that gets here, so a returned Package has a main part and a kind.
    pkg.load();
    return pkg;
}

void Package::load()
{
    // Content types.
    const int64_t typesEntry = zip_->find("[Content_Types].xml");
    if (typesEntry < 0)
        throw PackageError(Kind::Damaged, "The package has no [Content_Types].xml part");
    const xml::Element types = parsePart(zip_->read(typesEntry), "/[Content_Types].xml");
    for (const xml::Element& e : types.children) {
        // Keys are lowercased extensions and lowercased part names, matching the lowercased
        // lookups in contentType.
        if (e.name == "ct:Default")
            defaults_[lowerAscii(e.attr("Extension"))] = e.attr("ContentType");
        else if (e.name == "ct:Override")
            overrides_[lowerAscii(e.attr("PartName"))] = e.attr("ContentType");
    }

    // The main part: the package's officeDocument relationship.
    for (const Relationship& r : relationships("/"))
        if (r.type == "officeDocument" && !r.external && hasPart(r.target)) {
            // The first internal officeDocument relationship whose target exists wins; break
            // ignores any later ones.
            mainPart_ = r.target;
            break;
        }
    if (mainPart_.empty())
        throw PackageError(Kind::Damaged, "The package names no main document part");
    // A part no entry covers gets an empty type, which kindOfContentType rejects, ending in
    // NotOfficeDocument.
    mainContentType_ = contentType(mainPart_);
    const auto kind = kindOfContentType(mainContentType_);
    if (!kind)
        throw PackageError(Kind::NotOfficeDocument,
                           "The package's main part is not a Word, Excel or PowerPoint document (" +
                               mainContentType_ + ")");
    kind_ = *kind;

    // Properties: a part that is missing or does not read leaves them empty, as Office does.
    try {
        if (auto core = relatedPart("/", "metadata/core-properties"); core && hasPart(*core))
            properties_.core = readCoreProperties(partXml(*core));
    } catch (const PackageError&) {
    }
    try {
        if (auto app = relatedPart("/", "extended-properties"); app && hasPart(*app))
            properties_.app = readAppProperties(partXml(*app));
    } catch (const PackageError&) {
    }
}

std::vector<std::string> Package::partNames() const
{
    std::vector<std::string> names;
    for (const std::string& entry : zip_->names())
        names.push_back(partNameOf(entry));
    return names;
}

bool Package::hasPart(std::string_view partName) const
{
    return zip_->find(entryNameOf(partName)) >= 0;
}

std::vector<uint8_t> Package::partBytes(std::string_view partName) const
{
    // Zip reads are serialised through mutex_.
    std::lock_guard lock(*mutex_);
    const int64_t entry = zip_->find(entryNameOf(partName));
    if (entry < 0)
        throw PackageError(Kind::Damaged, "The package has no part " + std::string(partName));
    return zip_->read(entry);
}

xml::Element Package::partXml(std::string_view partName) const
{
    return parsePart(partBytes(partName), partName);
}

std::string Package::contentType(std::string_view partName) const
{
    // Lookups ignore case and add a leading slash: word/document.xml becomes /word/document.xml,
    // checked against the overrides first and then by its extension against the defaults.
    std::string key = lowerAscii(partName);
    if (key.empty() || key.front() != '/')
        key.insert(key.begin(), '/');
    if (auto it = overrides_.find(key); it != overrides_.end())
        return it->second;
    const size_t dot = key.rfind('.');
    // The dot must lie in the last path segment, so /a.b/c has no extension and gets no default.
    if (dot != std::string::npos && key.find('/', dot) == std::string::npos)
        if (auto it = defaults_.find(key.substr(dot + 1)); it != defaults_.end())
            return it->second;
    return {};
}

const std::vector<Relationship>& Package::relationships(std::string_view sourcePart) const
{
    // An empty source part means the package root, and the lowercased key lets differently cased
    // names share one cached list.
    const std::string key = lowerAscii(sourcePart.empty() ? "/" : sourcePart);
    {
        // The lock covers only the cache lookup; reading the rels part runs outside it, since
        // partBytes takes the same lock.
        std::lock_guard lock(*mutex_);
        if (auto it = relationships_.find(key); it != relationships_.end())
            return it->second;
    }
    std::vector<Relationship> list;
    const std::string relsPart = relationshipsPartName(key == "/" ? "/" : sourcePart);
    // A source without a rels part caches an empty list, so the lookup is not repeated.
    if (hasPart(relsPart)) {
        const xml::Element tree = partXml(relsPart);
        for (const xml::Element& e : tree.children) {
            if (e.name != "rel:Relationship")
                continue;
            Relationship r;
            r.id = e.attr("Id");
            r.type = shortRelationshipType(e.attr("Type"));
            r.external = e.attr("TargetMode") == "External";
            const std::string target(e.attr("Target"));
            // External targets stay verbatim; internal ones are resolved against the source part
            // into part names.
            r.target = r.external ? target : resolvePartName(key == "/" ? "/" : sourcePart, target);
            list.push_back(std::move(r));
        }
    }
    std::lock_guard lock(*mutex_);
    // If another thread cached the same key meanwhile, emplace keeps that list and returns it, and
    // this one is dropped.
    return relationships_.emplace(key, std::move(list)).first->second;
}

// Returns a pointer into the cached list, or null when no relationship has the id.
const Relationship* Package::relationship(std::string_view sourcePart, std::string_view id) const
{
    for (const Relationship& r : relationships(sourcePart))
        if (r.id == id)
            return &r;
    return nullptr;
}

// The first internal relationship of the type with a non-empty target wins.
std::optional<std::string> Package::relatedPart(std::string_view sourcePart, std::string_view type) const
{
    for (const Relationship& r : relationships(sourcePart))
        if (r.type == type && !r.external && !r.target.empty())
            return r.target;
    return std::nullopt;
}

FileDescription describeFile(const std::filesystem::path& file)
{
    FileDescription d;
    std::vector<uint8_t> bytes = readFile(file);
    if (ZipReader::looksLikeZip(bytes)) {
        d.container = FileDescription::Container::Package;
        try {
            // A full open with default options decides the kind; any PackageError leaves the
            // container as Package with no kind.
            d.kind = Package::fromBytes(std::move(bytes)).kind();
        } catch (const PackageError&) {
        }
    } else if (looksLikeCompoundFile(bytes)) {
        try {
            // The bytes can be moved here since nothing later needs them; an encrypted package
            // gets no kind, because that would need decryption.
            const platform::CompoundFile cf = platform::CompoundFile::fromBuffer(std::move(bytes));
            if (isEncryptedPackage(cf)) {
                d.container = FileDescription::Container::EncryptedPackage;
            } else if (auto kind = legacyKind(cf)) {
                d.container = FileDescription::Container::LegacyBinary;
                d.kind = kind;
            }
        } catch (const platform::CompoundFileError&) {
        }
    } else if (looksLikeBareBiff(bytes)) {
        d.container = FileDescription::Container::LegacyBinary;
        d.kind = DocumentKind::Excel;
    }
    return d;
}

DocumentKind hostKindOf(const std::filesystem::path& file)
{
    // Content decides first and the extension only when describeFile finds no kind; an encrypted
    // package named report.xlsx yields Excel.
    const FileDescription d = describeFile(file);
    if (d.kind)
        return *d.kind;
    if (auto kind = kindOfExtension(file))
        return *kind;
    throw PackageError(Kind::NotOfficeDocument,
                       "The file " + file.string() + " is not a Word, Excel or PowerPoint document");
}

} // namespace corvane::office
