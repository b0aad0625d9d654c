#pragma once
// Serialises an XmlNode tree as indented XML text (UTF-8).
//
// Whatever the tree holds, the text is well-formed and reads back: markup characters are escaped,
// characters that XML cannot carry (control characters, ill-formed UTF-8) become U+FFFD, and a
// name that is not a valid XML name has its offending characters replaced by "_".

#include "shared/xml/XmlNode.h"

#include <string>

namespace corvane::xml {

// The declaration `<?xml version ="1.0" encoding="UTF-8"?>` followed by `root` and its subtree.
// Each element starts on its own line, indented by one tab a level; an element's text follows its
// children directly, so that reading the text back gives the same text.
std::string WriteDocument(const XmlNode& root);

} // namespace corvane::xml
