#pragma once

namespace corvane::office {

// The three hosts, numbered as the system numbers them everywhere (HostKind, ApplType).
enum class DocumentKind { Word = 0, Excel = 1, PowerPoint = 2 };

} // namespace corvane::office
