#pragma once
// The interface texts the converters show (messages, the application caption, the producer, the
// date format), loaded once per process from the localisation archive named by the Data folder's
// preferences. Hosts and tests may hand in texts of their own.

#include "shared/data/InterfaceTexts.h"

#include <memory>
#include <string>
#include <string_view>

namespace corvane::converters {

// The texts in use: those handed in with UseTexts, else the installation's (read once; without
// readable preferences or archive every text is empty).
const InterfaceTexts& Texts();
void UseTexts(std::shared_ptr<const InterfaceTexts> texts);

// The text at a value path, as UTF-16.
std::u16string Text(std::string_view valuePath);

// Value paths of the texts the converters read.
namespace texts {
inline constexpr std::string_view kApplicationCaption = "MainSettings\\Application\\Caption";
inline constexpr std::string_view kProducer = "MainSettings\\Producer\\Caption";
inline constexpr std::string_view kDateFormat = "MainSettings\\Application\\DateFormat\\Caption";
} // namespace texts

} // namespace corvane::converters
