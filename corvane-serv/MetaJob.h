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

} // namespace corvane::serv
