#pragma once
// What the Word reader needs of an opened package: parts by name and their relationships.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::office::word {

struct PartRelationship {
    std::string id;
    std::string type;   // the full relationship type URI
    std::string target; // a part name (resolved) or, when external, the target as written
    bool external = false;
};

class PackageAccess {
public:
    virtual ~PackageAccess() = default;
    virtual std::string mainPart() const = 0;
    // The bytes of a part; nothing when the package has no such part.
    virtual std::optional<std::string> read(const std::string& part) const = 0;
    virtual std::vector<PartRelationship> relationships(const std::string& part) const = 0;
    virtual std::string contentType(const std::string& part) const = 0;
};

// Whether a relationship type URI ends in "/" + `kind` (transitional and strict alike).
inline bool isRelationship(std::string_view type, std::string_view kind) {
    return type.size() > kind.size() && type.ends_with(kind) &&
           type[type.size() - kind.size() - 1] == '/';
}

} // namespace corvane::office::word
