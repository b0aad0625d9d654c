#pragma once
// The text drawn on a printed page, joined the way the job manager looks for a job marker in it:
// the strings of the text-out records in record order, with no separators. Only the text-out
// records add text (EMR_EXTTEXTOUTA/W, EMR_POLYTEXTOUTA/W, EMR_SMALLTEXTOUT); every other record
// is ignored, and a text-out record whose string does not lie inside it adds nothing.

#include <string>

#include "platform/emf/Metafile.h"

namespace corvane::emf {

std::u16string pageText(const Metafile& metafile);

// The page text of a metafile file; empty when the file cannot be read or is not a metafile.
std::u16string pageText(const std::string& path);

} // namespace corvane::emf
