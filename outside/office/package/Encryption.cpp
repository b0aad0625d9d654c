/*
 * Decrypts an encrypted OOXML package held in a compound file's EncryptionInfo and
 * EncryptedPackage streams. decryptPackage reads both streams and checks the version pair in the
 * first four bytes of EncryptionInfo. Version 4.4 goes to decryptAgile, whose XML description
 * follows an 8-byte header; 3.2 or 4.2 goes to decryptStandard, which reads a binary header; other
 * versions raise UnsupportedEncryption. Both paths derive a key from the UTF-16LE password by
 * iterated hashing and prove it against an encrypted verifier before touching the content. They
 * then decrypt the stream behind its 8-byte little-endian size and cut the result to that size.
 * OpenSSL supplies the hashes, HMAC, base64 and AES, and format errors are raised as PackageError
 * through damaged and unsupported.
 */
#include "outside/office/package/Encryption.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "outside/office/package/PackageError.h"
#include "outside/office/package/Package.h"
#include "outside/office/xml/XmlTree.h"
#include "platform/storage/CompoundFile.h"

namespace corvane::office {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = PackageError::Kind;

// Agile content is encrypted in segments of this many bytes, each with its own IV derived from the
// segment index.
constexpr size_t kSegment = 4096;
// Caps the spinCount attribute, so the password loop in decryptAgile cannot be asked for more
// rounds than this.
constexpr uint32_t kMaxSpinCount = 10'000'000; // the format's own upper bound

// [[noreturn]] lets helpers such as le32, digestNamed and aesCipher end by calling this without a
// return value.
[[noreturn]] void damaged(const std::string& why)
{
    throw PackageError(Kind::Damaged, "The encrypted file is damaged: " + why);
}

// Raises Kind::UnsupportedEncryption, naming the refused scheme and advising the AES default.
[[noreturn]] void unsupported(const std::string& what)
{
    throw PackageError(Kind::UnsupportedEncryption,
                       "The file is encrypted with " + what +
                           ", which cannot be opened here; save it with the default encryption "
                           "of a current Office version (AES)");
}

// Reads a little-endian 32-bit value and throws Damaged rather than read past the end; bytes 01 02
// 00 00 give 0x0201 = 513.
uint32_t le32(const Bytes& b, size_t at)
{
    if (at + 4 > b.size())
        damaged("EncryptionInfo is too short");
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Appends v as four little-endian bytes, the form of the round counters in both spin loops and of
// the agile segment index.
void appendLe32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Lays out each UTF-16 code unit low byte first, the form in which the password is hashed; u"A"
// becomes 41 00.
Bytes utf16le(const std::u16string& s)
{
    Bytes out;
    for (char16_t c : s) {
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

// Maps the hashAlgorithm attribute to an OpenSSL digest; any other name is refused, so the
// function never returns null.
const EVP_MD* digestNamed(std::string_view name)
{
    if (name == "SHA512") return EVP_sha512();
    if (name == "SHA384") return EVP_sha384();
    if (name == "SHA256") return EVP_sha256();
    if (name == "SHA1" || name == "SHA-1") return EVP_sha1();
    if (name == "MD5") return EVP_md5();
    unsupported("the hash algorithm " + std::string(name));
}

// Feeds every (pointer, length) piece into one digest in order, so the result equals the digest of
// the pieces concatenated; out is sized for the digest and trimmed to what Final reports.
Bytes hash(const EVP_MD* md, std::initializer_list<std::pair<const uint8_t*, size_t>> pieces)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    Bytes out(EVP_MD_size(md));
    unsigned int n = 0;
    if (!ctx || !EVP_DigestInit_ex(ctx.get(), md, nullptr))
        damaged("hashing failed");
    for (const auto& [p, size] : pieces)
        EVP_DigestUpdate(ctx.get(), p, size);
    EVP_DigestFinal_ex(ctx.get(), out.data(), &n);
    out.resize(n);
    return out;
}

// Two-buffer shorthand; callers pass {} as b to hash a single buffer.
Bytes hash(const EVP_MD* md, const Bytes& a, const Bytes& b)
{
    return hash(md, {{a.data(), a.size()}, {b.data(), b.size()}});
}

// Truncated to `size`, or padded with 0x36 up to it (the format's rule for keys and IVs).
Bytes fitted(Bytes b, size_t size, uint8_t pad = 0x36)
{
    // A 20-byte SHA-1 hash fitted to 32 keeps its 20 bytes and gains 12 bytes of 0x36, while a
    // 64-byte SHA-512 hash fitted to 16 keeps only its first 16.
    b.resize(size, pad);
    return b;
}

// CBC serves the agile path and ECB the standard one; any length other than 16, 24 or 32 bytes is
// refused, so this doubles as a key-size check.
const EVP_CIPHER* aesCipher(size_t keyBytes, bool cbc)
{
    switch (keyBytes) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default: break;
    }
    unsupported("an AES key of " + std::to_string(keyBytes * 8) + " bits");
}

// Decrypts whole blocks without padding.
Bytes decrypt(const EVP_CIPHER* cipher, const Bytes& key, const uint8_t* iv, const uint8_t* data, size_t size)
{
    // Padding is switched off below, so input must be whole 16-byte blocks; anything else is
    // Damaged before OpenSSL sees it.
    if (size % 16 != 0)
        damaged("encrypted data is not a whole number of blocks");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // One spare block of room for the Final call; with padding off the resize leaves exactly size
    // bytes.
    Bytes out(size + 16);
    int n = 0, tail = 0;
    if (!ctx || !EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv) ||
        !EVP_CIPHER_CTX_set_padding(ctx.get(), 0) ||
        !EVP_DecryptUpdate(ctx.get(), out.data(), &n, data, int(size)) ||
        !EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &tail))
        damaged("decryption failed");
    out.resize(size_t(n + tail));
    return out;
}

Bytes decrypt(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& data)
{
    // An empty iv becomes null, which is how the ECB calls in decryptStandard supply none.
    return decrypt(cipher, key, iv.empty() ? nullptr : iv.data(), data.data(), data.size());
}

Bytes base64(const std::string* text, const char* what)
{
    if (!text)
        damaged(std::string("EncryptionInfo has no ") + what);
    // Whitespace is dropped first; a missing attribute, a length that is not a multiple of four,
    // or more than 1 MiB of text is Damaged.
    std::string clean;
    for (char c : *text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            clean.push_back(c);
    if (clean.size() % 4 != 0 || clean.size() > (1u << 20))
        damaged(std::string("EncryptionInfo's ") + what + " is not base64");
    // EVP_DecodeBlock writes three bytes per four characters and counts padding as data, so each
    // trailing '=' is subtracted: "QUI=" decodes to 3 bytes and is trimmed to 2.
    Bytes out(clean.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
    if (n < 0)
        damaged(std::string("EncryptionInfo's ") + what + " is not base64");
    size_t size = size_t(n);
    if (!clean.empty() && clean.back() == '=')
        --size;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=')
        --size;
    out.resize(size);
    return out;
}

uint32_t number(const xml::Element& e, const char* name, uint32_t max)
{
    const std::string* v = e.attribute(name);
    // At most 10 digits always fit in unsigned long long, so stoull cannot overflow before the
    // comparison with max.
    if (!v || v->empty() || v->size() > 10 || !std::all_of(v->begin(), v->end(), ::isdigit))
        damaged(std::string("EncryptionInfo has no valid ") + name);
    const unsigned long long n = std::stoull(*v);
    if (n > max)
        damaged(std::string("EncryptionInfo's ") + name + " is out of range");
    return uint32_t(n);
}

// The cipher description shared by the keyData element and the password encryptedKey element.
struct CipherParams {
    const EVP_MD* md = nullptr;
    size_t hashSize = 0;
    size_t keyBytes = 0;
    size_t blockSize = 16;
    Bytes salt;
};

// Accepts only AES with CBC chaining, a hashSize equal to the digest's length, a 16-byte block and
// a salt of 1 to 64 bytes; keyBits 256 gives keyBytes 32.
CipherParams paramsOf(const xml::Element& e)
{
    CipherParams p;
    const std::string cipher = std::string(e.attr("cipherAlgorithm"));
    if (cipher != "AES")
        unsupported("the cipher " + (cipher.empty() ? std::string("(none named)") : cipher));
    const std::string chaining = std::string(e.attr("cipherChaining"));
    if (chaining != "ChainingModeCBC")
        unsupported("the chaining mode " + chaining);
    p.md = digestNamed(e.attr("hashAlgorithm"));
    p.hashSize = number(e, "hashSize", 64);
    if (p.hashSize != size_t(EVP_MD_size(p.md)))
        damaged("hashSize does not match the hash algorithm");
    p.keyBytes = number(e, "keyBits", 512) / 8;
    p.blockSize = number(e, "blockSize", 64);
    if (p.blockSize != 16)
        damaged("blockSize is not the AES block size");
    p.salt = base64(e.attribute("saltValue"), "saltValue");
    if (p.salt.empty() || p.salt.size() > 64)
        damaged("saltValue has an impossible size");
    aesCipher(p.keyBytes, true); // refuses key sizes AES does not have
    return p;
}

// Big-endian 8-byte form of the fixed block keys hashed after the password hash or the salt;
// blockKey(1) is seven zero bytes then 01.
Bytes blockKey(uint64_t v)
{
    Bytes b(8);
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(v >> (56 - 8 * i));
    return b;
}

// The package data: an 8-byte size, then the encrypted segments.
uint64_t declaredSize(const Bytes& package)
{
    if (package.size() < 8)
        damaged("EncryptedPackage is too short");
    uint64_t size = 0;
    // Byte 0 ends up least significant, so a prefix of 10 00 00 00 00 00 00 00 declares 16 bytes;
    // the bound below means the final resizes only ever shrink.
    for (int i = 7; i >= 0; --i)
        size = size << 8 | package[size_t(i)];
    if (size > package.size() - 8)
        damaged("EncryptedPackage says it holds more than it does");
    return size;
}

Bytes decryptAgile(const Bytes& info, const Bytes& package, const std::u16string& password)
{
    // Skips the 8-byte version and flags header in front of the XML description.
    const xml::Element root = parsePart(std::span<const uint8_t>(info).subspan(8), "EncryptionInfo");
    const xml::Element* keyData = root.child("enc:keyData");
    const xml::Element* integrity = root.child("enc:dataIntegrity");
    const xml::Element* encryptors = root.child("enc:keyEncryptors");
    if (!keyData || !encryptors)
        damaged("EncryptionInfo lacks keyData or keyEncryptors");
    // The loop does not stop at a match, so with several password encryptors the last one's
    // encryptedKey is used; none at all means only other encryptors exist.
    const xml::Element* passwordKey = nullptr;
    for (const xml::Element& k : encryptors->children)
        if (k.attr("uri") == "http://schemas.microsoft.com/office/2006/keyEncryptor/password")
            passwordKey = k.child("pke:encryptedKey");
    if (!passwordKey)
        unsupported("a certificate instead of a password");

    // data governs the content and the integrity values; key governs how the password becomes the
    // key-encrypting key.
    const CipherParams data = paramsOf(*keyData);
    const CipherParams key = paramsOf(*passwordKey);
    const uint32_t spinCount = number(*passwordKey, "spinCount", kMaxSpinCount);

    // The password hash, iterated.
    const Bytes pw = utf16le(password);
    // H0 is hash(salt + password); each of spinCount rounds then hashes the 4-byte little-endian
    // round number followed by the previous hash.
    Bytes h = hash(key.md, key.salt, pw);
    Bytes round;
    for (uint32_t i = 0; i < spinCount; ++i) {
        round.clear();
        appendLe32(round, i);
        h = hash(key.md, {{round.data(), round.size()}, {h.data(), h.size()}});
    }
    // Each key-encrypting key is hash(h + blockKey) fitted to keyBytes, so the three fixed block
    // keys below yield three different keys from one password.
    auto derived = [&](uint64_t block) { return fitted(hash(key.md, h, blockKey(block)), key.keyBytes); };
    const EVP_CIPHER* keyCipher = aesCipher(key.keyBytes, true);
    // The salt fitted to the block size is the IV for all three password-encrypted values.
    const Bytes keyIv = fitted(key.salt, key.blockSize);

    const Bytes verifierInput = decrypt(keyCipher, derived(0xfea7d2763b4b9e79), keyIv,
                                        base64(passwordKey->attribute("encryptedVerifierHashInput"), "encryptedVerifierHashInput"));
    const Bytes verifierHash = decrypt(keyCipher, derived(0xd7aa0f6d3061344e), keyIv,
                                       base64(passwordKey->attribute("encryptedVerifierHashValue"), "encryptedVerifierHashValue"));
    // The verifier input comes back block-padded, so only its first salt-length bytes are hashed;
    // the password is right when that digest matches the start of the decrypted verifier hash.
    Bytes expected = hash(key.md, {{verifierInput.data(), std::min(verifierInput.size(), key.salt.size())}});
    if (verifierHash.size() < expected.size() ||
        !std::equal(expected.begin(), expected.end(), verifierHash.begin()))
        throw PackageError(Kind::WrongPassword, "The password is not correct");

    Bytes secret = decrypt(keyCipher, derived(0x146e0be7abacd0d6), keyIv,
                           base64(passwordKey->attribute("encryptedKeyValue"), "encryptedKeyValue"));
    // The decrypted intermediate key is block-padded; only its first data.keyBytes bytes key the
    // content cipher.
    if (secret.size() < data.keyBytes)
        damaged("the encrypted key is too short");
    secret.resize(data.keyBytes);
    const EVP_CIPHER* dataCipher = aesCipher(data.keyBytes, true);

    // Integrity first: the HMAC covers the encrypted stream as stored, size prefix included.
    if (integrity) {
        // Integrity IVs hash the data salt with a fixed block key, unlike the content IVs, which
        // hash the segment index.
        auto iv = [&](uint64_t block) { return fitted(hash(data.md, data.salt, blockKey(block)), data.blockSize); };
        Bytes hmacKey = decrypt(dataCipher, secret, iv(0x5fb2ad010cb9e1f6),
                                base64(integrity->attribute("encryptedHmacKey"), "encryptedHmacKey"));
        Bytes hmacValue = decrypt(dataCipher, secret, iv(0xa0677f02b22c8433),
                                  base64(integrity->attribute("encryptedHmacValue"), "encryptedHmacValue"));
        if (hmacKey.size() < data.hashSize || hmacValue.size() < data.hashSize)
            damaged("the integrity values are too short");
        hmacKey.resize(data.hashSize);
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int macSize = 0;
        HMAC(data.md, hmacKey.data(), int(hmacKey.size()), package.data(), package.size(), mac, &macSize);
        // Only the first hashSize bytes of the block-padded decrypted value are compared with the
        // computed MAC.
        if (macSize != data.hashSize || !std::equal(mac, mac + macSize, hmacValue.begin()))
            damaged("its integrity check fails (the content was changed or cut short)");
    }

    const uint64_t size = declaredSize(package);
    Bytes out;
    // One spare segment of room, since the last segment is decrypted whole before the cut.
    out.reserve(size_t(size) + kSegment);
    const size_t encrypted = package.size() - 8;
    // Stops at the stream's end or once enough plaintext exists; 10,000 encrypted bytes give
    // segments of 4096, 4096 and 1808 bytes with indices 0, 1 and 2.
    for (size_t at = 0, segment = 0; at < encrypted && out.size() < size; at += kSegment, ++segment) {
        const size_t n = std::min(kSegment, encrypted - at);
        Bytes segmentKey;
        appendLe32(segmentKey, uint32_t(segment));
        // The segment index as 4 little-endian bytes, hashed after the data salt, gives each
        // segment its own IV, so segments decrypt independently of one another.
        const Bytes iv = fitted(hash(data.md, data.salt, segmentKey), data.blockSize);
        // Only whole blocks of a segment are passed to decrypt: 1808 bytes decrypt as 1808, while
        // 1810 would decrypt as 1808.
        const Bytes plain = decrypt(dataCipher, secret, iv.data(), package.data() + 8 + at, n - n % 16);
        out.insert(out.end(), plain.begin(), plain.end());
    }
    if (out.size() < size)
        damaged("EncryptedPackage is shorter than its declared size");
    out.resize(size_t(size));
    return out;
}

// Office 2007's standard encryption: SHA-1 with 50,000 rounds, AES in ECB mode.
Bytes decryptStandard(const Bytes& info, const Bytes& package, const std::u16string& password)
{
    // The flags and the header length follow the 4-byte version; le32 throws Damaged when the
    // stream is shorter.
    const uint32_t flags = le32(info, 4);
    const uint32_t headerSize = le32(info, 8);
    // Only the flag combination this path handles passes; other combinations are refused instead
    // of being misread.
    if (!(flags & 0x04) || (flags & 0x10))
        unsupported("RC4 or extensible encryption");
    const size_t header = 12;
    // The bound keeps every fixed-offset read below inside info, up to the end of the 32-byte
    // encrypted verifier hash 72 bytes past the header.
    if (headerSize < 32 || headerSize > 4096 || header + headerSize + 4 + 16 + 16 + 4 + 32 > info.size())
        damaged("EncryptionInfo has an impossible header size");
    const uint32_t algorithm = le32(info, header + 8);
    const uint32_t keyBits = le32(info, header + 16);
    if (algorithm != 0x660E && algorithm != 0x660F && algorithm != 0x6610)
        unsupported("a cipher other than AES");
    // After the header come the salt size (4), the salt (16), the encrypted verifier (16), a
    // skipped 4-byte field and the encrypted verifier hash (32).
    const size_t verifier = header + headerSize;
    const uint32_t saltSize = le32(info, verifier);
    if (saltSize != 16)
        damaged("the verifier's salt is not 16 bytes");
    const Bytes salt(info.begin() + verifier + 4, info.begin() + verifier + 20);
    const Bytes encryptedVerifier(info.begin() + verifier + 20, info.begin() + verifier + 36);
    const Bytes encryptedVerifierHash(info.begin() + verifier + 40, info.begin() + verifier + 72);

    const EVP_MD* sha1 = EVP_sha1();
    // The same iterated scheme as agile, but with SHA-1 and a fixed 50,000 rounds.
    Bytes h = hash(sha1, salt, utf16le(password));
    Bytes round;
    for (uint32_t i = 0; i < 50000; ++i) {
        round.clear();
        appendLe32(round, i);
        h = hash(sha1, {{round.data(), round.size()}, {h.data(), h.size()}});
    }
    Bytes zero;
    appendLe32(zero, 0);
    const Bytes final = hash(sha1, h, zero);
    // 64 bytes of 0x36 and of 0x5c, each with the 20-byte hash XORed into its start; their two
    // digests concatenate to 40 bytes, of which keyBits/8 are kept, so 128 bits keeps the first
    // 16.
    Bytes x1(64, 0x36), x2(64, 0x5c);
    for (size_t i = 0; i < final.size(); ++i) {
        x1[i] ^= final[i];
        x2[i] ^= final[i];
    }
    Bytes derived = hash(sha1, x1, {});
    const Bytes second = hash(sha1, x2, {});
    derived.insert(derived.end(), second.begin(), second.end());
    const size_t keyBytes = keyBits / 8;
    if (keyBytes == 0 || keyBytes > derived.size())
        unsupported("an AES key of " + std::to_string(keyBits) + " bits");
    derived.resize(keyBytes);
    const EVP_CIPHER* cipher = aesCipher(keyBytes, false);

    const Bytes plainVerifier = decrypt(cipher, derived, {}, encryptedVerifier);
    const Bytes plainHash = decrypt(cipher, derived, {}, encryptedVerifierHash);
    const Bytes expected = hash(sha1, plainVerifier, {});
    // expected is 20 bytes and plainHash 32, so only the first 20 decrypted bytes are compared.
    if (!std::equal(expected.begin(), expected.end(), plainHash.begin()))
        throw PackageError(Kind::WrongPassword, "The password is not correct");

    const uint64_t size = declaredSize(package);
    // ECB needs no per-segment IVs, so the whole stream, rounded down to whole blocks, is
    // decrypted in one call.
    const size_t encrypted = (package.size() - 8) / 16 * 16;
    Bytes out = decrypt(cipher, derived, nullptr, package.data() + 8, encrypted);
    if (out.size() < size)
        damaged("EncryptedPackage is shorter than its declared size");
    out.resize(size_t(size));
    return out;
}

} // namespace

// Both names must exist as streams; a storage of either name does not count.
bool isEncryptedPackage(const platform::CompoundFile& file)
{
    const auto info = file.find("EncryptionInfo");
    const auto package = file.find("EncryptedPackage");
    return info && package && info->kind == platform::CompoundEntry::Kind::Stream &&
           package->kind == platform::CompoundEntry::Kind::Stream;
}

std::vector<uint8_t> decryptPackage(const platform::CompoundFile& file, const std::u16string& password)
{
    Bytes info, package;
    try {
        info = file.readStream("EncryptionInfo");
        package = file.readStream("EncryptedPackage");
    } catch (const platform::CompoundFileError& e) {
        damaged(e.what());
    }
    if (info.size() < 8)
        damaged("EncryptionInfo is too short");
    // Major and minor are each little-endian 16-bit values; together they choose the scheme.
    const uint32_t major = uint32_t(info[0]) | uint32_t(info[1]) << 8;
    const uint32_t minor = uint32_t(info[2]) | uint32_t(info[3]) << 8;
    // Office's own check: a password longer than 255 characters never opens anything.
    if (password.size() > 255)
        throw PackageError(Kind::WrongPassword, "The password is not correct");
    if (major == 4 && minor == 4)
        return decryptAgile(info, package, password);
    if ((major == 3 || major == 4) && minor == 2)
        return decryptStandard(info, package, password);
    if (minor == 3 && (major == 3 || major == 4))
        unsupported("extensible encryption");
    unsupported("an encryption of version " + std::to_string(major) + "." + std::to_string(minor));
}

} // namespace corvane::office
