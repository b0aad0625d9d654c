#pragma once
// The job marker that pairs a print job with its meta-job: "$#guid", a fresh braced upper-case
// GUID and "#$", 46 characters. It goes into the meta-job's GUID and is printed invisibly on the
// first printed page.

#include <string>

namespace corvane::converters {

// Throws std::runtime_error "Can't create new GUID\nError code 0x00000006" when no GUID can be
// made and "Can't convert GUID to a string\nError code 0x00000007" when its text is malformed.
std::u16string CreateJobMarker();

} // namespace corvane::converters
