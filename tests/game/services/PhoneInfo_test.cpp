#include "game/services/PhoneInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Runtime.h"
#include "sdk/device/DeviceBridge.h"

namespace DeraZezuDOR {
namespace {

TEST(PhoneInfoTest, LanguageAndCountryFromTheLocale) {
    struct Case {
        const char* locale;
        const char* language;
        const char* country;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "English", "US"},
        {"pt_BR.UTF-8", "Portuguese", "BR"},
        {"de_DE@euro", "German", "DE"},
        {"zh_CN.UTF-8", "ChineseSimplified", "CN"},
        {"zh_TW.UTF-8", "ChineseTraditional", "TW"},
        {"zh_HK", "ChineseTraditional", "HK"},
        {"zh", "ChineseSimplified", "ZZ"},  // no region: simplified, unknown country
        {"nb_NO.UTF-8", "Norwegian", "NO"},
        {"sr_RS", "SerboCroatian", "RS"},
        {"fr", "French", "ZZ"},
        {"es-MX", "Spanish", "MX"},  // a dash as some desktops write it
        {"C", "Unknown", "ZZ"},      // the plain system locale names no language
        {"C.UTF-8", "Unknown", "ZZ"},
        {"POSIX", "Unknown", "ZZ"},
        {"", "Unknown", "ZZ"},       // nothing set
        {"xx_YY", "Unknown", "YY"},  // a language without a name here
        {"en_U1", "English", "ZZ"},  // a damaged region
        {"en_USA", "English", "ZZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhoneInfo::LanguageOfLocale(c.locale), c.language) << c.locale;
        EXPECT_EQ(PhoneInfo::CountryOfLocale(c.locale), c.country) << c.locale;
    }
}

TEST(PhoneInfoTest, QueriesAskTheBridgeEveryTime) {
    engine::Runtime runtime;
    auto owned = std::make_unique<sdk::FixedDeviceBridge>();
    sdk::FixedDeviceBridge& bridge = *owned;
    sdk::DeviceBridge::Install(std::move(owned));

    bridge.deviceId = "0123456789abcdef0123456789abcdef";
    bridge.model = "Framework Laptop";
    bridge.system = "Linux 6.1.0";
    bridge.locale = "ja_JP.UTF-8";
    EXPECT_EQ(PhoneInfo::GetDeviceId(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(PhoneInfo::GetPhone(), "Framework Laptop");
    EXPECT_EQ(PhoneInfo::GetSystem(), "Linux 6.1.0");
    EXPECT_EQ(PhoneInfo::GetLanguage(), "Japanese");
    EXPECT_EQ(PhoneInfo::GetCountry(), "JP");
    EXPECT_EQ(PhoneInfo::GetPlatform(), "android");
    EXPECT_EQ(PhoneInfo::GetAndroidId(), "none");
    EXPECT_EQ(PhoneInfo::GetAppPackageId(), "com.morvo.quorbital");

    // The connection is asked afresh: flight mode, a carrier network, a local network.
    struct Net {
        bool up;
        bool mobile;
        const char* access;
    };
    const Net nets[] = {
        {false, false, "none"}, {false, true, "none"}, {true, true, "4g"}, {true, false, "wifi"}};
    for (const Net& n : nets) {
        bridge.networkUp = n.up;
        bridge.mobileNetwork = n.mobile;
        EXPECT_EQ(PhoneInfo::GetAccessType(), n.access) << n.up << n.mobile;
    }
}

}  // namespace
}  // namespace DeraZezuDOR
