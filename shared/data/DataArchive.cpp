/*
 * Reads and writes the product's compound-file archives, running stream bytes through RC4 when the
 * root's state bits mark them enciphered. Open records the file, key and state bits that
 * ReadStream later consults, and WriteDataArchive builds a new archive in one pass.
 */
#include "shared/data/DataArchive.h"

#include "platform/crypto/Rc4.h"
#include "platform/paths/Paths.h"
#include "platform/storage/CompoundFileWriter.h"

#include <span>

namespace corvane {

namespace {

// Each call starts a fresh RC4 keystream, so every stream is enciphered independently of the
// others, and the same call deciphers.
void ApplyKey(std::string_view key, std::vector<uint8_t>& data) {
    platform::rc4Apply(std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()), data);
}

} // namespace

bool DataArchive::Open(const std::string& path, std::string_view key) {
    // Closing first means a failed Open leaves the object closed rather than still holding the
    // previous archive.
    Close();
    try {
        file_.emplace(platform::CompoundFile::open(platform::nativePath(path)));
    } catch (const platform::CompoundFileError&) {
        return false;
    }
    key_ = key;
    stateBits_ = file_->rootStateBits();
    return true;
}

void DataArchive::Close() {
    file_.reset();
    key_.clear();
    stateBits_ = 0;
}

std::optional<std::vector<uint8_t>> DataArchive::ReadStream(std::string_view name) const {
    if (!file_) return std::nullopt;
    std::vector<uint8_t> data;
    try {
        data = file_->readStream(name);
    } catch (const platform::CompoundFileError&) {
        return std::nullopt;
    }
    // An empty key leaves the bytes as stored, even when the root is marked enciphered.
    if ((stateBits_ & kDataArchiveEncrypted) && !key_.empty()) ApplyKey(key_, data);
    return data;
}

void WriteDataArchive(const std::string& path,
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& streams,
                      std::string_view key) {
    platform::CompoundFileWriter writer;
    if (!key.empty()) writer.setRootStateBits(kDataArchiveEncrypted);
    for (const auto& [name, content] : streams) {
        std::vector<uint8_t> data = content;
        ApplyKey(key, data);
        writer.addStream(name, data);
    }
    writer.save(path);
}

} // namespace corvane
