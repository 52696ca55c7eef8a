/*
 * Encrypts text to Base64 and decrypts it again, using OpenSSL. Encrypt and Decrypt share Run,
 * which does the AES step in either direction, and add the Base64 layer around it. Failures come
 * back as an empty optional, not as an exception.
 */
#include "backend/LoginCipher.h"

#include <openssl/evp.h>

#include <memory>

namespace backend {

namespace {

// Lets the unique_ptr release the context on every return path of Run.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<std::string> Run(std::string_view input, const std::string& key, const std::string& iv,
                               bool encrypt) {
    // OpenSSL takes bare pointers and reads 16 bytes from each, so a shorter string would be read
    // past its end.
    if (key.size() != 16 || iv.size() != 16) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()),
                          reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so a 16-byte input grows to 32; the spare block leaves room for
    // that.
    std::string out(input.size() + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int written = 0, tail = 0;
    // Final writes behind what Update produced: 20 bytes of text give 16 from Update and 16 from
    // Final. When decrypting, it also checks and strips the padding, and fails if that is
    // malformed.
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::optional<std::string> LoginCipher::Encrypt(std::string_view text) const {
    std::optional<std::string> bytes = Run(text, key, iv, true);
    if (!bytes) return std::nullopt;
    // EVP_EncodeBlock ends its output with a NUL, hence the extra byte. 32 bytes need 4 * 11 = 44
    // characters, so 45 are reserved and the resize drops the last.
    std::string out(4 * ((bytes->size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes->data()),
                            static_cast<int>(bytes->size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> LoginCipher::Decrypt(std::string_view base64) const {
    // EVP_DecodeBlock skips blanks and keeps padding bytes, so check the text strictly first.
    if (base64.empty() || base64.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    for (size_t i = 0; i < base64.size(); ++i) {
        char c = base64[i];
        // Padding may fill only the last two places, and nothing else may follow it: "ab=c" fails
        // at the "c".
        if (c == '=' && i + 2 >= base64.size()) {
            ++padding;
        } else if (padding > 0 || !IsBase64Char(c)) {
            return std::nullopt;
        }
    }
    std::string bytes(base64.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(base64.data()),
                            static_cast<int>(base64.size()));
    if (n < 0) return std::nullopt;
    // The decoder counts padding as zero bytes: 24 characters ending in "==" decode to 18, and
    // taking off 2 leaves the 16 of one block.
    bytes.resize(static_cast<size_t>(n) - padding);
    if (bytes.empty() || bytes.size() % 16 != 0) return std::nullopt;
    return Run(bytes, key, iv, false);
}

}  // namespace backend
