#pragma once
// One pending meta-job: the GUID and the meta-job document text exactly as the converter handed
// them over. The GUID is the key, compared case-sensitively.

#include <cstdint>
#include <string>

namespace corvane::serv {

struct MetaJob {
    std::u16string guid;
    std::u16string xml;
};

// The PDF path a meta-job names (its PDF element's Path, as the system wrote it); empty when the
// text does not say.
std::string OutputPathOf(const std::u16string& metaJob);

} // namespace corvane::serv
