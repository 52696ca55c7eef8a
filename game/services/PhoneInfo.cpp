/*
 * Answers questions about the device from the device bridge, the game settings or fixed values,
 * keeping no state. Language and country both derive from the one locale text: SplitLocale cuts it
 * into a lower-case language and an upper-case region, and each public function then looks at its
 * part and falls back to a fixed "unknown" value when it finds no match.
 */
#include "game/services/PhoneInfo.h"

#include <cctype>

#include "engine/core/Runtime.h"
#include "game/core/GameSettings.h"
#include "game/services/SDKConfig.h"
#include "sdk/device/DeviceBridge.h"

namespace DeraZezuDOR {

namespace {

struct LanguageName {
    std::string_view code;  // ISO 639-1
    std::string_view name;  // the platform enumeration's English name
};

// Searched from the top for an exact match, so codes must be lower case, as SplitLocale delivers
// them. Several codes may share a name, such as the newer "he" and older "iw" for Hebrew. Chinese
// is absent because its name depends on the region, which LanguageOfLocale handles first.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},    {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},     {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},     {"hu", "Hungarian"},     {"is", "Icelandic"},
    {"id", "Indonesian"},    {"in", "Indonesian"}, {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},        {"lv", "Latvian"},    {"lt", "Lithuanian"},    {"nb", "Norwegian"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},     {"es", "Spanish"},
    {"sv", "Swedish"},       {"th", "Thai"},       {"tr", "Turkish"},       {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
};

// "pt_BR.UTF-8@euro" splits into language "pt" and region "BR".
void SplitLocale(std::string_view locale, std::string& language, std::string& region) {
    // The encoding and modifier go first, since they may contain a separator themselves: "C.UTF-8"
    // would otherwise split at the hyphen and give the region "8".
    const size_t end = locale.find_first_of(".@");
    if (end != std::string_view::npos) locale = locale.substr(0, end);
    const size_t sep = locale.find_first_of("_-");
    // With no separator sep is npos and substr takes the whole text, so "en" gives the language
    // "en" and an empty region.
    std::string_view lang = locale.substr(0, sep);
    std::string_view reg = sep == std::string_view::npos ? std::string_view() : locale.substr(sep + 1);
    language.clear();
    // The cast to unsigned char matters: tolower and toupper are undefined for the negative values
    // a plain char can hold.
    for (char c : lang) language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    region.clear();
    for (char c : reg) region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

std::string PhoneInfo::LanguageOfLocale(std::string_view locale) {
    std::string language, region;
    SplitLocale(locale, language, region);
    if (language == "zh") {
        // Taiwan, Hong Kong and Macao write the traditional characters.
        if (region == "TW" || region == "HK" || region == "MO" || region == "HANT")
            return "ChineseTraditional";
        // Reached for every other region and for none, so "zh_CN" and a bare "zh" both end here.
        return "ChineseSimplified";
    }
    for (const LanguageName& entry : kLanguages)
        if (entry.code == language) return std::string(entry.name);
    return std::string(UnknownLanguage);
}

std::string PhoneInfo::CountryOfLocale(std::string_view locale) {
    std::string language, region;
    SplitLocale(locale, language, region);
    // The size test comes first so that both index reads are in range. Only a two-letter region
    // passes: "es_419" yields "419", which is three characters long, and so gives "ZZ".
    if (region.size() != 2 || !std::isalpha(static_cast<unsigned char>(region[0])) ||
        !std::isalpha(static_cast<unsigned char>(region[1])))
        return std::string(UnknownCountry);
    return region;
}

std::string PhoneInfo::GetDeviceId() {
    return sdk::DeviceBridge::Instance().DeviceId();
}

std::string PhoneInfo::GetLanguage() {
    return LanguageOfLocale(sdk::DeviceBridge::Instance().Locale());
}

std::string PhoneInfo::GetPhone() {
    return sdk::DeviceBridge::Instance().Model();
}

std::string PhoneInfo::GetCountry() {
    return CountryOfLocale(sdk::DeviceBridge::Instance().Locale());
}

std::string PhoneInfo::GetPlatform() {
    // Fixed rather than asked of the device, so a desktop run reports the same.
    return "android";
}

std::string PhoneInfo::GetSystem() {
    return sdk::DeviceBridge::Instance().System();
}

std::string PhoneInfo::GetAccessType() {
    sdk::DeviceBridge& bridge = sdk::DeviceBridge::Instance();
    // Whether there is a connection is settled first. After that a mobile one is "4g" whatever its
    // generation, and whatever is not mobile counts as "wifi".
    if (!bridge.NetworkUp()) return "none";
    return bridge.MobileNetwork() ? "4g" : "wifi";
}

std::string PhoneInfo::GetAppVersion() {
    return std::string(game::SDKConfig::APP_VERSION);
}

std::string PhoneInfo::GetAppPackageId() {
    return engine::Runtime::Current().Get<game::GameSettings>().appId;
}

std::string PhoneInfo::GetAndroidId() {
    return "none";
}

}  // namespace DeraZezuDOR
