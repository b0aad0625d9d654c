#pragma once
// What the current Convert call was given, one record per process: the Office application, the
// kind of host whose document is converted, the RunType and the source path. Convert fills it
// anew on every call; the document managers, importers and the wizard read it.

#include "platform/com/Variant.h"

#include <cstdint>
#include <string>

namespace corvane::converters {

// The Office application of a conversion; the same numbering is Convert's ApplType.
enum class HostKind : int { Word = 0, Excel = 1, PowerPoint = 2 };

// RunType 1: work on the application's active document. Any other value (callers use 2): work on
// the document named by the source path, which the wizard opens.
inline constexpr int16_t kRunActiveDocument = 1;
inline constexpr int16_t kRunSourceFile = 2;

struct ConversionContext {
    static ConversionContext& Instance();

    com::Variant application; // as passed; its dispatch is the Office Application object
    HostKind hostKind = HostKind::Word;
    int16_t runType = 0;
    std::u16string sourcePath; // empty unless a Path string was given

    // The Application's IDispatch; empty when the Variant holds none.
    com::ComPtr<com::IDispatch> Application() const;
};

} // namespace corvane::converters
