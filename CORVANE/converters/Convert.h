#pragma once
// One conversion call as the converter classes run it: the call is recorded in the conversion
// context, the wizard runs modally, and everything the run created is released. A failure
// becomes E_FAIL with its text as the thread's COM error information.

#include "CORVANE/converters/ConversionContext.h"
#include "platform/com/Variant.h"

namespace corvane::converters {

// `ownKind` is the application of the class whose Convert was called; the host kind of the run
// comes from ApplType. S_OK when the wizard ran and ended (whatever the user chose), and when
// RunType is 1 and the application has no active document (nothing shown).
com::HRESULT RunConvert(HostKind ownKind, const com::CLSID& clsid, const com::Variant& application,
                        const com::Variant& applType, const com::Variant& runType,
                        const com::Variant& path);

// A VARIANT's integer field read as a 16-bit value, whatever its type: integral types give their
// low 16 bits, everything else 0.
int16_t IntegerField(const com::Variant& value);

// ApplType as a host kind: 1 Excel, 2 PowerPoint, anything else Word.
HostKind HostKindOf(const com::Variant& applType);

} // namespace corvane::converters
