#pragma once
// What the records for the maker's servers and the backend login say about the device. Every
// query asks the platform afresh (through sdk::DeviceBridge); nothing is kept here.
//
// On the desktop: the device id is the installation's random 128-bit id kept in the data
// directory; the language and the country come from the locale settings ("Unknown" and "ZZ", the
// unknown region, when none is set); the model and system come from the machine ("Desktop",
// "Linux" when it cannot tell); there is no Android id ("none").

#include <string>
#include <string_view>

namespace DeraZezuDOR {

class PhoneInfo {
public:
    static constexpr std::string_view UnknownLanguage = "Unknown";
    static constexpr std::string_view UnknownCountry = "ZZ";

    static std::string GetDeviceId();
    static std::string GetLanguage();
    static std::string GetPhone();
    static std::string GetCountry();
    static std::string GetPlatform();
    static std::string GetSystem();
    static std::string GetAccessType();
    static std::string GetAppVersion();
    static std::string GetAppPackageId();
    static std::string GetAndroidId();

    // The English language name for a locale name such as "pt_BR.UTF-8"; "Unknown" for "C",
    // "POSIX", an empty text or a language without a name here.
    static std::string LanguageOfLocale(std::string_view locale);
    // The region of a locale name ("pt_BR.UTF-8" gives "BR"); "ZZ" when it names none.
    static std::string CountryOfLocale(std::string_view locale);
};

}  // namespace DeraZezuDOR
