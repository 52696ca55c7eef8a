/*
 * Implements CbcCipher with OpenSSL's EVP interface, choosing the AES variant by key length. It
 * relies on EVP's default PKCS#7 padding, and any failing call gives an empty optional.
 */
#include <openssl/evp.h>

#include <memory>

#include "game/services/AESHelperCipher.h"

namespace DeraZezuDOR::aes {

namespace {

const EVP_CIPHER* CipherFor(std::string_view key) {
    switch (key.size()) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

// Lets unique_ptr free the context on every return path.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

std::optional<std::string> CbcCipher(std::string_view input, std::string_view key, std::string_view iv,
                                     bool encrypt) {
    const EVP_CIPHER* cipher = CipherFor(key);
    if (!cipher || iv.size() != 16) return std::nullopt;
    if (!encrypt && (input.empty() || input.size() % 16 != 0)) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) return std::nullopt;
    // Padding adds at most one block, so 16 spare bytes are enough. Encrypting 20 bytes writes 16
    // in the update and 16 in the final call, 32 in all.
    std::string out(input.size() + 16, '\0');
    int written = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // When encrypting, this writes the padded last block; when decrypting, it checks and strips
    // the padding, and fails if that is malformed. The tail goes directly after the bytes already
    // written.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) return std::nullopt;
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

}  // namespace DeraZezuDOR::aes
