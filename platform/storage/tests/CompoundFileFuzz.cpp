// libFuzzer target: any input either reads or is rejected with CompoundFileError.
#include "platform/storage/CompoundFile.h"

#include <cstddef>
#include <cstdint>

using corvane::platform::CompoundFile;
using corvane::platform::CompoundFileError;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto file = CompoundFile::fromBuffer(std::vector<uint8_t>(data, data + size));
        for (const auto& path : file.streamPaths())
            file.readStream(path);
    } catch (const CompoundFileError&) {
    }
    return 0;
}
