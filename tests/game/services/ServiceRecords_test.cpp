// The records for the maker's servers, key by key in their order, with their JSON types.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/services/MSGLoginBody.h"
#include "game/services/MorvoEventCall.h"

namespace DeraZezuDOR {
namespace {

using ojson = nlohmann::ordered_json;
using Entries = std::vector<std::pair<std::string, ojson>>;

// Each key in order with its value; equal JSON values of different types (1 and "1") differ.
void ExpectEntries(const ojson& record, const Entries& expected) {
    // A size mismatch must end this function here, because the loop indexes expected[i] for every
    // key of the record and a longer record would run past its end. The assertion leaves only this
    // helper; the calling test goes on with its next statement.
    ASSERT_EQ(record.size(), expected.size());
    size_t i = 0;
    // An ordered_json keeps keys in the order they stood in the parsed text, so walking it beside
    // the index i checks order as well as content. A plain nlohmann::json would sort the keys and
    // lose that.
    for (auto it = record.begin(); it != record.end(); ++it, ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(it.key(), expected[i].first);
        // The type name comes back as a C string; wrapping one side in std::string makes this
        // compare text and not pointers. All numbers share the name "number", so integer and
        // floating values are not told apart here.
        EXPECT_EQ(it.value().type_name(), std::string(expected[i].second.type_name()));
        EXPECT_EQ(it.value(), expected[i].second);
    }
}

// The device of the runtime's fixed bridge: a desktop, English in the US, on a local network.
TEST(ServiceRecordsTest, TheEventRecordInItsKeyOrder) {
    engine::Runtime runtime;
    MorvoEventCall& call = MorvoEventCall::Instance();
    // The two times lie 100,000 ms apart, so swapped fields would fail, and both exceed 32 bits,
    // so a truncated value would fail too.
    call.SetUserCreateTime(1700000000000);
    call.SetUserLoginTime(1700000100000);
    call.UpdateEvent("StartVideoAd", std::nullopt, false);
    // Texts that were not set, such as uid and conversion, are expected as empty strings, while
    // the absent ad data is expected as a JSON null with its key still present.
    ExpectEntries(ojson::parse(call.morvoEvent.ToJson()), {{"uid", ""},
                                                           {"uname", ""},
                                                           {"email", ""},
                                                           {"fb_id", ""},
                                                           {"device_id", "defult_device_id"},
                                                           {"android_id", "none"},
                                                           {"device_type", "Desktop"},
                                                           {"platform", "android"},
                                                           {"os_version", "Linux"},
                                                           {"app_version", "1.0.0"},
                                                           {"app_name", "quorbital"},
                                                           {"game_id", ""},
                                                           {"store_id", "com.morvo.quorbital"},
                                                           {"country", "US"},
                                                           {"language", "English"},
                                                           {"user_create_ts", 1700000000000},
                                                           {"last_login_ts", 1700000100000},
                                                           {"ip", ""},
                                                           {"network", "wifi"},
                                                           {"event_type", "StartVideoAd"},
                                                           {"timestamp", 0},
                                                           {"conversion", ""},
                                                           {"ads_data", nullptr}});

    // The same instance carries on from the first event, so these setters replace
    // "defult_device_id" and the empty conversion in the next record built by UpdateEvent.
    call.SetDeviceId("ad-id");
    call.SetAppAttributeData("organic");
    // The revenue goes in as JSON text and must come out as a string value with its quotes
    // escaped, not as a nested object.
    call.UpdateEvent("ad_revenue", R"({"revenue":0.5})", false);
    ojson ad = ojson::parse(call.morvoEvent.ToJson());
    EXPECT_EQ(ad["device_id"], "ad-id");
    EXPECT_EQ(ad["conversion"], "organic");
    EXPECT_EQ(ad["ads_data"], R"({"revenue":0.5})") << "the impression as one string";
    // Passing no ad data has to reset the field, since the shared record still holds the
    // impression from the call before.
    call.UpdateEvent("SuccessVideoAd", std::nullopt, false);
    EXPECT_EQ(ojson::parse(call.morvoEvent.ToJson())["ads_data"], nullptr) << "not the impression before";
}

TEST(ServiceRecordsTest, TheLoginRecordInItsKeyOrderWithAbsentTextsAsNull) {
    engine::Runtime runtime;
    MSGLoginBody body = MSGLoginBody::ForThisDevice();
    ojson record = ojson::parse(body.ToJson());
    // Here uid is the number 0, unlike the empty string in the event record, and accessToken is
    // null while requestId, appsflyer and pushToken are empty strings.
    ExpectEntries(record["commonParam"], {{"uid", 0},
                                          {"appId", "quorbital"},
                                          {"appVersion", "1.0.0"},
                                          {"platform", "android"},
                                          {"country", "US"},
                                          {"language", "English"},
                                          {"requestId", ""},
                                          {"deviceId", "00000000000000000000000000000001"},
                                          {"accessType", "wifi"},
                                          {"phone", "Desktop"},
                                          {"system", "Linux"},
                                          {"accessToken", nullptr},
                                          {"appsflyer", ""},
                                          {"pushToken", ""}});
    // Taking out the nested object, once it has been checked, leaves four outer keys for the size
    // and order check below.
    record.erase("commonParam");
    ExpectEntries(record, {{"deviceId", "00000000000000000000000000000001"},
                           {"googleToken", nullptr},
                           {"facebookToken", nullptr},
                           {"name", nullptr}});
    // Since the erased key's place is no longer covered, the raw text is tested instead. Searching
    // backwards from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(body.ToJson().rfind(R"({"commonParam":{"uid":0,)", 0), 0u)
        << "the common parameters come first";
}

}  // namespace
}  // namespace DeraZezuDOR
