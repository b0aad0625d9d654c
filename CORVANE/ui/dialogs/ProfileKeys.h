#pragma once
// Reading and writing a profile's settings by value path below one of its elements ("PDF" and
// "Images\Quality": the attribute "Quality" of the element "Images"). Missing elements are
// created on writing; missing values read as empty or 0.

#include "shared/xml/XmlNode.h"

#include <string>
#include <string_view>

namespace corvane::ui {

std::string GetKey(const XmlNode& base, std::string_view valuePath);
// Decimal integer, read leniently: leading digits, none give 0.
int GetKeyInt(const XmlNode& base, std::string_view valuePath);
double GetKeyReal(const XmlNode& base, std::string_view valuePath);
void SetKey(XmlNode& base, std::string_view valuePath, std::string_view value);
void SetKeyInt(XmlNode& base, std::string_view valuePath, int value);
// A real number written with a decimal point and no more digits than it needs.
void SetKeyReal(XmlNode& base, std::string_view valuePath, double value);

// A decimal text read as the edits of the dialogs read it: leading blanks and sign, then
// digits; a text without digits counts as 0.
int DecimalOf(std::string_view text);

} // namespace corvane::ui
