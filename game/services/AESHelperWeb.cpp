#include "game/services/AESHelperCipher.h"

// The browser has no OpenSSL: the portable cipher stands in, with the same bytes out.
namespace DeraZezuDOR::aes {

std::optional<std::string> CbcCipher(std::string_view input, std::string_view key, std::string_view iv,
                                     bool encrypt) {
    return PortableCbcCipher(input, key, iv, encrypt);
}

}  // namespace DeraZezuDOR::aes
