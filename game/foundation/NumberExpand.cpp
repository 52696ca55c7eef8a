#include "game/foundation/NumberExpand.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace game {

namespace {

// The one scratch buffer every text is built in (main thread only).
char gScratch[160];

// A finite float as its first seven significant decimal digits, rounded half away from zero:
// value = d0.d1...d6 x 10^exponent.
struct SevenDigits {
    bool negative = false;
    char digits[7] = {'0', '0', '0', '0', '0', '0', '0'};
    int exponent = 0;
};

SevenDigits TakeSevenDigits(float value) {
    SevenDigits result;
    // A float converted to double is exact, and forty digits cover its exact decimal expansion closely
    // enough that deciding the seventh digit from them never goes wrong in practice.
    char text[80];
#if defined(__cpp_lib_to_chars)
    // The very text printf's "%.40e" gives (to_chars is defined to match it), several times faster:
    // coin texts are rebuilt on every payout.
    const auto written = std::to_chars(text, text + sizeof text - 1, static_cast<double>(value),
                                       std::chars_format::scientific, 40);
    *written.ptr = '\0';
#else
    std::snprintf(text, sizeof text, "%.40e", static_cast<double>(value));
#endif
    const char* p = text;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    char all[41];
    int count = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 41) all[count++] = *p;
    }
    int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    bool roundUp = count > 7 && all[7] >= '5';
    for (int i = 0; i < 7; ++i) result.digits[i] = i < count ? all[i] : '0';
    if (roundUp) {
        int i = 6;
        for (; i >= 0; --i) {
            if (result.digits[i] == '9') {
                result.digits[i] = '0';
            } else {
                ++result.digits[i];
                break;
            }
        }
        if (i < 0) {  // 9999999 carried over: one more digit in front
            result.digits[0] = '1';
            ++exponent;
        }
    }
    result.exponent = exponent;
    return result;
}

const char* NonFiniteText(float value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

// Appends the integer text of a float that has no fractional part.
void AppendIntegerText(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += NonFiniteText(value);
        return;
    }
    if (std::fabs(value) < 9.0e18f) {
        std::snprintf(gScratch, sizeof gScratch, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(gScratch, sizeof gScratch, "%.0f", static_cast<double>(value));
    }
    out += gScratch;
}

void AppendIntegerText(std::string& out, int value) {
    std::snprintf(gScratch, sizeof gScratch, "%d", value);
    out += gScratch;
}

void AppendDecimalText(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += NonFiniteText(value);
        return;
    }
    SevenDigits seven = TakeSevenDigits(value);
    const int e = seven.exponent;
    auto digitAt = [&](int power) -> int {
        int index = e - power;
        return (index >= 0 && index < 7) ? seven.digits[index] - '0' : 0;
    };
    // Digits for the powers from the highest integer place down to tenths, then the rounding digit.
    const int top = e > 0 ? e : 0;
    char digits[48];
    int count = 0;
    for (int power = top; power >= -1; --power) digits[count++] = static_cast<char>('0' + digitAt(power));
    if (digitAt(-2) >= 5) {
        int i = count - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) {
            for (int j = count; j > 0; --j) digits[j] = digits[j - 1];
            digits[0] = '1';
            ++count;
        }
    }
    bool anyNonZero = false;
    for (int i = 0; i < count; ++i) anyNonZero = anyNonZero || digits[i] != '0';
    int first = 0;  // skip leading zeros, keeping one integer digit
    while (first < count - 2 && digits[first] == '0') ++first;
    int length = 0;
    if (seven.negative && anyNonZero) gScratch[length++] = '-';
    for (int i = first; i < count - 1; ++i) gScratch[length++] = digits[i];
    gScratch[length++] = '.';
    gScratch[length++] = digits[count - 1];
    gScratch[length] = '\0';
    out += gScratch;
}

void AppendGeneralText(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += NonFiniteText(value);
        return;
    }
    std::snprintf(gScratch, sizeof gScratch, "%.7g", static_cast<double>(value));
    // printf writes the process locale's decimal mark (a comma in many); the texts always use a point.
    const char* mark = std::localeconv()->decimal_point;
    const std::size_t markLength = mark ? std::strlen(mark) : 0;
    for (const char* c = gScratch; *c;) {
        if (markLength > 0 && !(markLength == 1 && *mark == '.') && std::strncmp(c, mark, markLength) == 0) {
            out += '.';
            c += markLength;
            continue;
        }
        out += *c == 'e' ? 'E' : *c;
        ++c;
    }
}

// Reads the "[-]digits[.digits]" that AppendDecimalText writes, whatever the process locale says a
// decimal mark is (strtof would stop at a point under a comma locale). Integer digits and the
// power of ten are exact in a double, so the one division rounds once.
float ParseDecimalText(const std::string& text) {
    const char* p = text.c_str();
    const bool negative = *p == '-';
    if (negative) ++p;
    double mantissa = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (; *p; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        mantissa = mantissa * 10 + (*p - '0');
        if (inFraction) ++fractionDigits;
    }
    double value = mantissa;
    if (fractionDigits > 0) value /= std::pow(10.0, fractionDigits);
    return static_cast<float>(negative ? -value : value);
}

bool HasNoFraction(float value) {
    return std::isfinite(value) && std::trunc(value) == value;
}

// True when the float holds a value an int can hold exactly.
bool FitsInt(float value) {
    return value >= -2147483648.0f && value < 2147483648.0f;
}

}  // namespace

std::string NumberExpand::ToDecimalText(float value) {
    std::string text;
    AppendDecimalText(text, value);
    return text;
}

float NumberExpand::RoundToOneDecimal(float value) {
    if (!std::isfinite(value)) return value;
    std::string text;
    AppendDecimalText(text, value);
    return ParseDecimalText(text);
}

std::string NumberExpand::ToGeneralText(float value) {
    std::string text;
    AppendGeneralText(text, value);
    return text;
}

std::string NumberExpand::ToStandardString(int asset, bool addFalg) {
    if (asset >= B_compare) return ToStandardString(asset, Int_Unit_B, Float_Unit_B, "B", addFalg);
    if (asset >= M_compare) return ToStandardString(asset, Int_Unit_M, Float_Unit_M, "M", addFalg);
    if (asset >= K_compare) return ToStandardString(asset, Int_Unit_K, Float_Unit_K, "K", addFalg);
    std::string text;
    if (addFalg) text += '+';
    AppendIntegerText(text, asset);
    return text;
}

std::string NumberExpand::ToStandardString(float asset, bool addFalg, bool keepDecimal) {
    if (asset >= static_cast<float>(B_compare))
        return ToStandardString(asset, Int_Unit_B, Float_Unit_B, "B", addFalg);
    if (asset >= static_cast<float>(M_compare))
        return ToStandardString(asset, Int_Unit_M, Float_Unit_M, "M", addFalg);
    if (asset >= static_cast<float>(K_compare))
        return ToStandardString(asset, Int_Unit_K, Float_Unit_K, "K", addFalg);
    std::string text;
    if (addFalg) text += '+';
    if (!keepDecimal) {
        AppendGeneralText(text, asset);
    } else if (HasNoFraction(asset)) {
        AppendIntegerText(text, asset);
    } else {
        AppendDecimalText(text, asset);
    }
    return text;
}

std::string NumberExpand::ToStandardString(int number, int intUnit, float floatUnit, std::string_view unit,
                                           bool addFlag) {
    std::string text;
    if (addFlag) text += '+';
    // A unit below 1 has no whole multiples worth printing (and 0 would divide by zero).
    if (intUnit > 0 && number % intUnit == 0) {
        AppendIntegerText(text, number / intUnit);
    } else {
        AppendDecimalText(text, static_cast<float>(number) / floatUnit);
    }
    text.append(unit.data(), unit.size());
    return text;
}

std::string NumberExpand::ToStandardString(float number, int intUnit, float floatUnit, std::string_view unit,
                                           bool addFlag) {
    if (HasNoFraction(number) && FitsInt(number))
        return ToStandardString(static_cast<int>(number), intUnit, floatUnit, unit, addFlag);
    std::string text;
    if (addFlag) text += '+';
    float q = number / floatUnit;
    if (HasNoFraction(q)) {
        AppendIntegerText(text, q);
    } else {
        AppendDecimalText(text, q);
    }
    text.append(unit.data(), unit.size());
    return text;
}

int NumberExpand::ToIntMaxKeepOne(float targetValue) {
    float unit = 100.0f;
    if (targetValue >= Float_Unit_B) {
        unit = Float_Unit_B;
    } else if (targetValue >= Float_Unit_M) {
        unit = Float_Unit_M;
    } else if (targetValue >= Float_Unit_K) {
        unit = Float_Unit_K;
    }
    return ToIntMaxKeepOne(targetValue, unit);
}

int NumberExpand::ToIntMaxKeepOne(float targetValue, float floatUnit) {
    const float rounded = RoundToOneDecimal(targetValue / floatUnit) * floatUnit;
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    constexpr std::int64_t kMin = std::numeric_limits<int>::min();
    // Truncation toward zero that saturates instead of overflowing; a value that is not a number
    // gives 0 rather than whatever the hardware's conversion would produce.
    std::int64_t n = 0;
    if (std::isnan(rounded)) {
        n = 0;
    } else if (rounded >= 2147483648.0f) {
        n = kMax;
    } else if (rounded < -2147483648.0f) {
        n = kMin;
    } else {
        n = static_cast<std::int64_t>(rounded);
    }
    if (floatUnit == 100.0f && n % 10 != 0) {
        // Absorbs float error such as 109.99 truncated to 109: to the nearest ten, halves up.
        const std::int64_t magnitude = n < 0 ? -n : n;
        const std::int64_t last = magnitude % 10;
        const std::int64_t moved = last >= 5 ? magnitude + (10 - last) : magnitude - last;
        n = n < 0 ? -moved : moved;
        if (n > kMax) n = kMax;
        if (n < kMin) n = kMin;
    }
    return static_cast<int>(n);
}

std::string NumberExpand::ToTime(int secord) {
    const int hours = secord / 3600;
    const int minutes = secord / TIME_EXCHANGE_RATE - hours * TIME_EXCHANGE_RATE;
    const int seconds = secord % TIME_EXCHANGE_RATE;
    std::snprintf(gScratch, sizeof gScratch, "%02d:%02d:%02d", hours, minutes, seconds);
    return std::string(gScratch);
}

}  // namespace game
