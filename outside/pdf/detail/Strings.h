#pragma once
// Conversions of the library's values into PDF values: text strings, dates, colours, URIs.

#include <cstdint>
#include <ctime>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "outside/pdf/Geometry.h"

namespace pdf::detail {

std::string utf8(const std::u16string& text);
// A PDF text string (PDFDocEncoding when it fits, UTF-16BE otherwise).
QPDFObjectHandle textString(const std::u16string& text);
// "D:YYYYMMDDHHmmSS", local time without a zone (the time record carries none).
std::string pdfDate(const SYSTEMTIME& time);
// The same for a broken-down local time, with its offset from UTC ("+01'00'").
std::string pdfDate(const std::tm& local, long utcOffsetSeconds);
// [r g b] from 0x00BBGGRR.
QPDFObjectHandle colorArray(uint32_t bgr);
void colorComponents(uint32_t bgr, double& r, double& g, double& b);
// A URI as the 7-bit string PDF asks for: non-ASCII characters are written as %-escaped UTF-8.
std::string uriBytes(const std::u16string& uri);
// A name object for any text: PDF names take any bytes, qpdf escapes what needs escaping.
QPDFObjectHandle nameObject(const std::string& text);

} // namespace pdf::detail
