/*
 * Clock, randomness, password hashing and ISO time text, built on OpenSSL and the standard
 * library. HashPassword writes the algorithm, iteration count, salt and hash into one string, and
 * VerifyPassword takes that string apart and repeats the derivation with the same values.
 * FormatIsoTime and ParseIsoTime convert between epoch milliseconds and text in UTC. No function
 * here keeps state between calls.
 */
#include "backend/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "backend/Clock.h"

namespace backend {

int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

std::string ToHex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

// Accepts both letter cases. An odd length or a foreign character returns false, possibly with
// part of the bytes already in `out`; an empty string succeeds with no bytes.
bool FromHex(const std::string& hex, std::vector<unsigned char>* out) {
    if (hex.size() % 2 != 0) return false;
    out->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            char c = hex[i + k];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        out->push_back(static_cast<unsigned char>(value));
    }
    return true;
}

std::vector<unsigned char> Pbkdf2(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations) {
    std::vector<unsigned char> hash(32);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return hash;
}

}  // namespace

// The result has two characters per byte, so 16 bytes give 32 hex digits.
std::string RandomHex(int bytes) {
    std::vector<unsigned char> buffer(static_cast<size_t>(bytes));
    if (RAND_bytes(buffer.data(), bytes) != 1) throw std::runtime_error("no random bytes");
    return ToHex(buffer.data(), buffer.size());
}

// Storing the iteration count beside the hash lets the configured cost change while older hashes
// still verify. The fresh salt makes equal passwords produce different strings.
std::string HashPassword(const std::string& password, int iterations) {
    std::vector<unsigned char> salt(16);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes");
    std::vector<unsigned char> hash = Pbkdf2(password, salt, iterations);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
           ToHex(hash.data(), hash.size());
}

// The fields are cut at the '$' signs: iterations in [a, b), salt between b and c, hash after c.
// Malformed text returns false before any hashing and reports 0 iterations; a wrong password
// reports the full count, because the work was done.
bool VerifyPassword(const std::string& password, const std::string& stored, int* iterationsDone) {
    if (iterationsDone) *iterationsDone = 0;
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.compare(0, prefix.size(), prefix) != 0) return false;
    size_t a = prefix.size();
    size_t b = stored.find('$', a);
    if (b == std::string::npos) return false;
    size_t c = stored.find('$', b + 1);
    if (c == std::string::npos) return false;
    int iterations = 0;
    for (size_t i = a; i < b; ++i) {
        // Checked before each multiplication, so the largest possible result is 1,000,000,009,
        // which still fits an int.
        if (stored[i] < '0' || stored[i] > '9' || iterations > 100000000) return false;
        iterations = iterations * 10 + (stored[i] - '0');
    }
    std::vector<unsigned char> salt, expected;
    if (iterations <= 0 || !FromHex(stored.substr(b + 1, c - b - 1), &salt) ||
        !FromHex(stored.substr(c + 1), &expected)) {
        return false;
    }
    std::vector<unsigned char> actual = Pbkdf2(password, salt, iterations);
    if (iterationsDone) *iterationsDone = iterations;
    // Sizes are compared first because CRYPTO_memcmp reads the given length from both buffers; its
    // running time does not depend on where they differ.
    return actual.size() == expected.size() &&
           CRYPTO_memcmp(actual.data(), expected.data(), actual.size()) == 0;
}

std::string FormatIsoTime(int64_t ms) {
    // Rounds down for times before 1970, keeping the milliseconds in 0 to 999: -1 ms becomes
    // second -1 with 999 ms, not second 0 with -1.
    int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    int millis = static_cast<int>(ms - seconds * 1000);
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&t, &parts);
    char text[96];
    snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
             parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    return text;
}

// Writes `ms` only on success. The date and time to the second are required; a fraction and a zone
// are optional, and without a zone the time is taken as UTC.
bool ParseIsoTime(const std::string& text, int64_t* ms) {
    auto digits = [&](size_t at, size_t count, int* out) {
        if (at + count > text.size()) return false;
        int value = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + (text[i] - '0');
        }
        *out = value;
        return true;
    };
    int year, month, day, hour, minute, second;
    // The length test must precede text[4] and the other fixed positions; 19 is the length of
    // "YYYY-MM-DDTHH:MM:SS".
    if (!digits(0, 4, &year) || text.size() < 19 || text[4] != '-' || !digits(5, 2, &month) ||
        text[7] != '-' || !digits(8, 2, &day) || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
        !digits(11, 2, &hour) || text[13] != ':' || !digits(14, 2, &minute) || text[16] != ':' ||
        !digits(17, 2, &second)) {
        return false;
    }
    // Second 60 is admitted for leap seconds and comes out as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    size_t at = 19;
    int millis = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t start = at;
        int scale = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            millis += (text[at] - '0') * scale;
            // After three digits the scale is 0, so further digits are read but add nothing: ".5"
            // gives 500 and ".1239" gives 123.
            scale /= 10;
            ++at;
        }
        if (at == start) return false;
    }
    int offsetMinutes = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int sign = text[at] == '-' ? -1 : 1;
        int oh, om;
        if (!digits(at + 1, 2, &oh) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !digits(at + 4, 2, &om)) {
            return false;
        }
        offsetMinutes = sign * (oh * 60 + om);
        // Skips the sign, two digits, the colon and two more digits.
        at += 6;
    }
    // Anything left over, such as text after the zone, makes the whole string invalid.
    if (at != text.size()) return false;
    // Days from the civil date (proleptic Gregorian), so no time-zone state is involved.
    int y = year - (month <= 2 ? 1 : 0);
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end. The y - 399 makes the division round down for negative years.
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146,097 is the number of days in 400 years, and 719,468 shifts the count so that 1970-01-01
    // is day 0. For 2024-03-01, era is 5, yoe 24, doy 0 and doe 8,766, giving day 19,783.
    int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    // The offset is subtracted because local time runs ahead of UTC when it is positive:
    // 12:00+02:00 is 10:00 UTC.
    int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    *ms = seconds * 1000 + millis;
    return true;
}

}  // namespace backend
