#pragma once
// Texts for amounts shown to the player ("1.2K", "+150", "3B"), the rounding that turns computed
// prices into tidy display prices, and hours:minutes:seconds. Main thread only: the texts are built
// in one shared scratch buffer.

#include <string>
#include <string_view>

namespace game {

class NumberExpand {
public:
    static constexpr std::string_view DecimalValue = "f1";
    static constexpr int TIME_EXCHANGE_RATE = 60;

    static constexpr int B_compare = 1000000000;
    static constexpr int M_compare = 1000000;
    static constexpr int K_compare = 1000;
    static constexpr int Int_Unit_B = 1000000000;
    static constexpr int Int_Unit_M = 1000000;
    static constexpr int Int_Unit_K = 1000;
    static constexpr float Float_Unit_B = 1e9f;
    static constexpr float Float_Unit_M = 1e6f;
    static constexpr float Float_Unit_K = 1e3f;

    // Whole amounts: 999, 1K, 1.5K, 2.0K, 1.2M, 2B; negatives stay unshortened.
    static std::string ToStandardString(int asset, bool addFalg);
    // Float amounts; below 1000 keepDecimal gives "12" / "12.3", otherwise the general text "12.25".
    static std::string ToStandardString(float asset, bool addFalg, bool keepDecimal);
    // One unit form: whole multiples of intUnit print without a decimal, the rest with one.
    static std::string ToStandardString(int number, int intUnit, float floatUnit, std::string_view unit,
                                        bool addFlag);
    static std::string ToStandardString(float number, int intUnit, float floatUnit, std::string_view unit,
                                        bool addFlag);

    // Rounds a price to one decimal of its order of magnitude (1234 -> 1200, 7 -> 10), saturating at
    // the 32-bit maximum.
    static int ToIntMaxKeepOne(float targetValue);
    static int ToIntMaxKeepOne(float targetValue, float floatUnit);

    // "HH:MM:SS", hours with as many digits as they need.
    static std::string ToTime(int secord);

    // The one-decimal text ("f1"): the float is taken to seven significant digits first, then rounded
    // at the first decimal with halves away from zero (1.05f gives "1.1", 999.999f gives "1000.0").
    static std::string ToDecimalText(float value);
    // The one-decimal text read back as a float: the game's "round to one decimal".
    static float RoundToOneDecimal(float value);
    // The shortest text with at most seven significant digits ("12.25", "100").
    static std::string ToGeneralText(float value);
};

}  // namespace game
