#pragma once
// Randomness and password hashing (OpenSSL). Passwords are kept only as salted PBKDF2-HMAC-SHA256
// hashes; the iteration count is stored with the hash so it can be raised later.
#include <cstdint>
#include <string>

namespace backend {

// Upper-case hex of `bytes` random bytes from the operating system's generator.
std::string RandomHex(int bytes);

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
std::string HashPassword(const std::string& password, int iterations);
// Hashes at the stored hash's own cost; `iterationsDone` receives that cost (0 when `stored` is no
// hash and nothing was computed).
bool VerifyPassword(const std::string& password, const std::string& stored, int* iterationsDone = nullptr);

// ISO-8601 UTC with milliseconds, e.g. "2014-08-20T12:30:45.123Z".
std::string FormatIsoTime(int64_t ms);
// Accepts "YYYY-MM-DDTHH:MM:SS[.fff…][Z|±HH:MM]"; false on anything else.
bool ParseIsoTime(const std::string& text, int64_t* ms);

}  // namespace backend
