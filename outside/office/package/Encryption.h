#pragma once
// Encrypted OOXML packages (ECMA-376 part 2 / MS-OFFCRYPTO): a compound file with the streams
// "EncryptionInfo" and "EncryptedPackage". Agile encryption (what Office writes since 2010: a
// password-derived key with SHA-512 or SHA-1 and many rounds, AES in CBC mode per 4096-byte
// segment, and an HMAC over the whole encrypted stream, which is checked) and standard encryption
// (Office 2007: SHA-1, AES in ECB mode) are read. RC4 and extensible encryption are refused.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::platform {
class CompoundFile;
}

namespace corvane::office {

// Whether the compound file is an encrypted package.
bool isEncryptedPackage(const platform::CompoundFile& file);

// The package's zip bytes. Throws PackageError: WrongPassword when the password does not open it,
// UnsupportedEncryption for other schemes, Damaged when the streams break their format or the
// integrity check fails.
std::vector<uint8_t> decryptPackage(const platform::CompoundFile& file, const std::u16string& password);

} // namespace corvane::office
