#pragma once
// Part names of a package: absolute, "/"-separated, compared without regard to ASCII letter case
// ("/word/document.xml"), and the relationship targets that lead to them.

#include <string>
#include <string_view>

namespace corvane::office {

// The part name a relationship target names, resolved against the part that holds the
// relationship (the package itself for "/"): "../media/a.png" from "/word/document.xml" is
// "/media/a.png"; percent escapes are decoded; a fragment ("#...") is dropped. Empty when the
// target climbs above the package's root.
std::string resolvePartName(std::string_view sourcePart, std::string_view target);

// The name of the part that holds `part`'s relationships: "/word/_rels/document.xml.rels";
// "/_rels/.rels" for the package ("/" or empty).
std::string relationshipsPartName(std::string_view part);

// The zip entry name of a part ("word/document.xml") and back.
std::string entryNameOf(std::string_view partName);
std::string partNameOf(std::string_view entryName);

// Relationship types without their edition's folder, so transitional and strict files read alike:
// "officeDocument", "hyperlink", "metadata/core-properties", "extended-properties" (the strict
// edition's camel-case spellings become the transitional ones); other types stay as they are.
std::string shortRelationshipType(std::string_view type);

bool samePartName(std::string_view a, std::string_view b);
std::string lowerAscii(std::string_view text);

} // namespace corvane::office
