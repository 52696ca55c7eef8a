#pragma once
// The openssl command line as an independent check of our cipher: AES-128-CBC with PKCS#7
// padding, Base64 on one line. Header-only, for the test programs of every layer.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline bool HaveOpensslCli() {
    return std::system("openssl version >/dev/null 2>&1") == 0;
}

// Runs `openssl enc` on input; empty when the command fails (as it does on text it cannot decipher).
inline std::optional<std::string> OpensslEnc(const std::string& input, const std::string& key,
                                             const std::string& iv, bool encrypt) {
    char path[] = "/tmp/qopensslXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::nullopt;
    bool wrote = write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(fd);
    std::string command = std::string("openssl enc -aes-128-cbc -base64 -A ") + (encrypt ? "-e" : "-d") +
                          " -K " + Hex(key) + " -iv " + Hex(iv) + " -in " + path + " 2>/dev/null";
    std::optional<std::string> out;
    if (FILE* pipe = wrote ? popen(command.c_str(), "r") : nullptr) {
        std::string text;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        if (pclose(pipe) == 0) out = text;
    }
    unlink(path);
    if (out && encrypt && !out->empty() && out->back() == '\n') out->pop_back();
    return out;
}

}  // namespace testsupport
