/*
 * Checks an editing-protection password by recomputing the stored iterated, salted hash with
 * OpenSSL and comparing it byte for byte. The salt and hash are decoded from base64, and the
 * algorithm name selects the digest. An unknown algorithm, an empty decoded hash or any OpenSSL
 * failure yields false.
 */
#include "outside/office/word/editing/ProtectionPassword.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace corvane::office::word {
namespace {

// EVP_DecodeBlock writes 3 bytes per 4 input characters; the +3 is slack. Example: "QQ==" reports
// 3 bytes, and the two '=' bring it down to 1. A decode error yields an empty vector.
std::vector<unsigned char> base64(const std::string& text) {
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return {};
    size_t size = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as data.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        if (size > 0) --size;
    out.resize(size);
    return out;
}

// Only these four names are recognised; any other gives nullptr, so the check fails.
const EVP_MD* digestNamed(const std::string& name) {
    if (name == "SHA-512") return EVP_sha512();
    if (name == "SHA-384") return EVP_sha384();
    if (name == "SHA-256") return EVP_sha256();
    if (name == "SHA-1") return EVP_sha1();
    return nullptr;
}

} // namespace

bool protectionPasswordMatches(const Settings& settings, std::u16string_view password) {
    const EVP_MD* md = digestNamed(settings.protectionAlgorithm);
    if (!md) return false;
    const std::vector<unsigned char> salt = base64(settings.protectionSalt);
    const std::vector<unsigned char> expected = base64(settings.protectionHash);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || expected.empty()) return false;
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // H0 = H(salt + password as UTF-16LE); Hn = H(Hn-1 + n as a 32-bit little-endian number).
    std::vector<unsigned char> first(salt);
    for (char16_t c : password) {
        first.push_back(static_cast<unsigned char>(c & 0xFF));
        first.push_back(static_cast<unsigned char>(c >> 8));
    }
    if (!EVP_DigestInit_ex(ctx.get(), md, nullptr) ||
        !EVP_DigestUpdate(ctx.get(), first.data(), first.size()) ||
        !EVP_DigestFinal_ex(ctx.get(), hash, &length))
        return false;
    // A spin count of 0 compares H0 directly. Each round hashes the previous digest, of `length`
    // bytes, followed by the counter.
    for (uint32_t i = 0; i < settings.protectionSpinCount; ++i) {
        const unsigned char counter[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8),
                                          static_cast<unsigned char>(i >> 16),
                                          static_cast<unsigned char>(i >> 24)};
        if (!EVP_DigestInit_ex(ctx.get(), md, nullptr) ||
            !EVP_DigestUpdate(ctx.get(), hash, length) ||
            !EVP_DigestUpdate(ctx.get(), counter, sizeof counter) ||
            !EVP_DigestFinal_ex(ctx.get(), hash, &length))
            return false;
    }
    // A stored hash of a different size than the digest never matches.
    return expected.size() == length && std::equal(expected.begin(), expected.end(), hash);
}

} // namespace corvane::office::word
