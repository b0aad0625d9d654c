#pragma once
// The logical font a caller asks for and the constants callers use with it.

#include <cstdint>

#include "platform/emf/EmfWriter.h"

namespace corvane::gdi {

inline constexpr int32_t FW_DONTCARE = 0;
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;

inline constexpr uint8_t ANSI_CHARSET = 0;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t SYMBOL_CHARSET = 2;

inline constexpr uint8_t DEFAULT_PITCH = 0;
inline constexpr uint8_t FIXED_PITCH = 1;
inline constexpr uint8_t VARIABLE_PITCH = 2;
inline constexpr uint8_t FF_DONTCARE = 0x00;
inline constexpr uint8_t FF_ROMAN = 0x10;
inline constexpr uint8_t FF_SWISS = 0x20;
inline constexpr uint8_t FF_MODERN = 0x30;

// GDI's LOGFONTW: the same description the metafile writer records with EMR_EXTCREATEFONTINDIRECTW,
// so a font measured here is written to a page unchanged. Negative heights are the character
// height (the em) in device units, positive ones the cell height (ascent plus descent), zero a
// default of 12 units.
using LogFont = emf::LogFont;

} // namespace corvane::gdi
