/*
 * Reads a package's zip container from bytes held in memory, through libzip, and hands out whole
 * entries while enforcing the limits in ZipLimits. The constructor takes ownership of the bytes,
 * opens them read-only, checks the entry count and lists the file entries. find turns a name into
 * an index into that list, and read inflates the entry at that index. Impl keeps the buffer alive
 * for as long as libzip reads from it, and it carries the running total of inflated bytes that
 * every read call adds to.
 */
#include "outside/office/package/ZipReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>

#include <zip.h>

#include "outside/office/package/PackageError.h"

namespace corvane::office {

struct ZipReader::Impl {
    // Must outlive zip, because the buffer source is created without taking ownership; moving a
    // ZipReader moves only the Impl pointer, so the data never relocates.
    std::vector<uint8_t> bytes;
    zip_t* zip = nullptr;
    ZipLimits limits;
    // Grows with every read on this reader, re-reads of the same entry included, and is checked
    // against maxTotalSize.
    uint64_t totalRead = 0;
    ~Impl()
    {
        if (zip)
            zip_discard(zip);
    }
};

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

bool ZipReader::looksLikeZip(std::span<const uint8_t> b)
{
    // Checks only the first four bytes against the zip record signatures; a match does not mean
    // the rest of the file will open.
    return b.size() >= 4 && b[0] == 'P' && b[1] == 'K' &&
           ((b[2] == 3 && b[3] == 4) || (b[2] == 5 && b[3] == 6) || (b[2] == 7 && b[3] == 8));
}

ZipReader::ZipReader(std::vector<uint8_t> bytes, ZipLimits limits) : impl_(std::make_unique<Impl>())
{
    // Stored before the source is made, since libzip keeps a pointer into this vector.
    impl_->bytes = std::move(bytes);
    impl_->limits = limits;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(impl_->bytes.data(), impl_->bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw PackageError(PackageError::Kind::Damaged, "The zip container cannot be read");
    }
    impl_->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!impl_->zip) {
        // A source that failed to open still belongs to the caller, so it is freed here; once the
        // archive is open, zip_discard in Impl releases the source.
        zip_source_free(source);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw PackageError(PackageError::Kind::Damaged,
                           "The file is a damaged or truncated zip container (" + why + ")");
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(impl_->zip, 0);
    if (count < 0 || uint64_t(count) > limits.maxEntries)
        throw PackageError(PackageError::Kind::TooLarge,
                           "The package holds " + std::to_string(count) + " entries; at most " +
                               std::to_string(limits.maxEntries) + " are read");
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(impl_->zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // Folder entries (names ending in "/") and unnamed ones get no index; names_ and indexes_
        // stay parallel, mapping a reader index to libzip's index.
        if (!name || !*name || name[std::strlen(name) - 1] == '/')
            continue;
        names_.emplace_back(name);
        indexes_.push_back(i);
    }
}

ZipReader::~ZipReader() = default;
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;

int64_t ZipReader::find(std::string_view name) const
{
    // A linear, case-blind search; among names that differ only in case, the first one listed
    // wins.
    for (size_t i = 0; i < names_.size(); ++i)
        if (sameIgnoringCase(names_[i], name))
            return int64_t(i);
    return -1;
}

std::vector<uint8_t> ZipReader::read(int64_t index)
{
    if (index < 0 || size_t(index) >= names_.size())
        throw PackageError(PackageError::Kind::Damaged, "No such entry in the zip container");
    const std::string& name = names_[size_t(index)];
    const ZipLimits& limits = impl_->limits;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(impl_->zip, zip_uint64_t(indexes_[size_t(index)]), 0, &st) != 0)
        throw PackageError(PackageError::Kind::Damaged, "The zip entry " + name + " cannot be read");
    // The declared size is checked before inflating, but a header can be false, so the loop below
    // checks the real size again as bytes arrive.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limits.maxEntrySize)
        throw PackageError(PackageError::Kind::TooLarge,
                           "The zip entry " + name + " inflates to " + std::to_string(st.size) +
                               " bytes, more than the " + std::to_string(limits.maxEntrySize) +
                               " read");
    // Floored at 1 so that the ratio never divides by zero.
    const double compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? double(std::max<uint64_t>(st.comp_size, 1)) : 1.0;
    zip_file_t* file = zip_fopen_index(impl_->zip, zip_uint64_t(indexes_[size_t(index)]), 0);
    if (!file) {
        const std::string why = zip_strerror(impl_->zip);
        throw PackageError(PackageError::Kind::Damaged,
                           "The zip entry " + name + " cannot be opened (" + why + ")");
    }
    // Closes the entry on every exit, including each throw below.
    struct Close {
        zip_file_t* f;
        ~Close() { zip_fclose(f); }
    } close{file};

    std::vector<uint8_t> out;
    if (st.valid & ZIP_STAT_SIZE)
        out.reserve(size_t(std::min<uint64_t>(st.size, 64ull << 20)));
    uint8_t buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            const std::string why = zip_file_strerror(file);
            throw PackageError(PackageError::Kind::Damaged,
                               "The zip entry " + name + " is damaged (" + why + ")");
        }
        if (n == 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
        impl_->totalRead += uint64_t(n);
        if (out.size() > limits.maxEntrySize)
            throw PackageError(PackageError::Kind::TooLarge,
                               "The zip entry " + name + " inflates past " +
                                   std::to_string(limits.maxEntrySize) + " bytes");
        if (impl_->totalRead > limits.maxTotalSize)
            throw PackageError(PackageError::Kind::TooLarge,
                               "The package inflates past " + std::to_string(limits.maxTotalSize) +
                                   " bytes in all");
        // For example, with a compressed size of 1,000 bytes and maxRatio 100, reading stops once
        // more than 100,000 bytes have come out and ratioGrace has also been passed.
        if (out.size() > limits.ratioGrace && double(out.size()) / compressed > limits.maxRatio)
            throw PackageError(PackageError::Kind::TooLarge,
                               "The zip entry " + name + " inflates more than " +
                                   std::to_string(int(limits.maxRatio)) +
                                   " times its compressed size (a zip bomb)");
    }
    // An entry that inflates to any size other than the one its header declares is treated as
    // damage, even when it stays within the limits.
    if ((st.valid & ZIP_STAT_SIZE) && out.size() != st.size)
        throw PackageError(PackageError::Kind::Damaged,
                           "The zip entry " + name + " is shorter or longer than its header says");
    return out;
}

} // namespace corvane::office
