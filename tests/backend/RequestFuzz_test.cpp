// A fuzz smoke of request handling: mutated bodies, headers and paths go through the API, which
// must always answer with a well-formed envelope and never fail internally. The entry point has
// the libFuzzer signature, so the same file can be built with -fsanitize=fuzzer for long runs;
// here a fixed-seed driver feeds it, and the sanitizer build runs that in CI.
// QUORBITAL_FUZZ_ITERATIONS raises the number of inputs.
#include <cstdlib>
#include <random>

#include "BackendTestSupport.h"
#include "tests/fuzz/ApiPaths.h"

namespace backend::test {
namespace {

struct FuzzTarget {
    FuzzTarget() : harness("sqlite", "FUZZ") {
        TitleSettings settings;
        settings.clientVirtualCurrency = true;
        settings.aggregations["sum"] = Aggregation::Sum;
        settings.statisticUpdatesPerWindow = 1000000;
        harness.Configure(settings);
        player = harness.Login("fuzz-device");
        harness.WithScore("fuzz-other", 5);
    }
    ApiHarness harness;
    Player player;
};

FuzzTarget& Target() {
    static FuzzTarget target;
    return target;
}

std::string failure;  // the first broken rule, for the driver to report
int successes = 0;    // answers with status 200: shows the inputs get past the first checks

}  // namespace

// Input layout: byte 0 picks the path, byte 1 the headers, the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzTarget& target = Target();
    ApiRequest request;
    request.path = fuzzpaths::kApiPaths[size > 0 ? data[0] % fuzzpaths::kApiPathCount : 0];
    uint8_t flags = size > 1 ? data[1] : 0;
    const char* const types[] = {"application/json", "application/json; charset=utf-8", "text/plain", ""};
    if (*types[flags & 3]) request.headers["content-type"] = types[flags & 3];
    switch ((flags >> 2) & 3) {
        case 0:
            request.headers["x-authorization"] = target.player.ticket;
            break;
        case 1:
            request.headers["x-entitytoken"] = target.player.entityToken;
            break;
        case 2:
            request.headers["x-authorization"] =
                std::string(reinterpret_cast<const char*>(data), size > 8 ? 8 : size);
            break;
        default:
            break;
    }
    if (flags & 16) request.method = "GET";
    if (size > 2) request.body.assign(reinterpret_cast<const char*>(data) + 2, size - 2);

    ApiResponse response = target.harness.GetApi().Handle(request);
    successes += response.status == 200;
    json body = json::parse(response.body, nullptr, false);
    auto fail = [&](const std::string& why) {
        if (failure.empty())
            failure = why + " for " + request.path + " body " + request.body + " -> " + response.body;
    };
    if (!body.is_object()) {
        fail("unparseable answer");
    } else if (response.status == 500) {
        fail("internal error");
    } else if (body.value("code", 0) != response.status) {
        fail("code differs from the HTTP status");
    } else if (response.status == 200 && !body.contains("data")) {
        fail("success without data");
    } else if (response.status != 200 && (!body.contains("errorCode") || !body.contains("error"))) {
        fail("error without errorCode");
    }
    return 0;
}

namespace {

// Bodies that reach deep into each operation, for the mutator to start from.
std::vector<std::string> Seeds(const std::string& title) {
    return {
        R"({"TitleId":")" + title +
            R"(","AndroidDeviceId":"fuzz-device","CreateAccount":true,"InfoRequestParameters":{"GetUserAccountInfo":true,"GetPlayerStatistics":true,"GetTitleData":true,"GetUserData":true}})",
        R"({"TitleId":")" + title + R"(","Email":"a@b.co","Password":"123456"})",
        R"({"TitleId":")" + title +
            R"(","Username":"abc1","Email":"x@y.co","Password":"123456","DisplayName":"Fuzzer","RequireBothUsernameAndEmail":false})",
        R"({"Username":"abc2","Email":"q@y.co","Password":"1234567"})",
        R"({"Statistics":[{"StatisticName":"champions","Value":2147483647},{"StatisticName":"sum","Value":-2147483648,"Version":0}]})",
        R"({"StatisticNames":["champions"],"StatisticNameVersions":[{"StatisticName":"champions","Version":0}]})",
        R"({"StatisticName":"champions","StartPosition":0,"MaxResultsCount":100,"Version":0,"UseSpecificVersion":true,"ProfileConstraints":{"ShowDisplayName":true,"ShowAvatarUrl":true}})",
        R"({"StatisticName":"champions","PlayFabId":"","MaxResultsCount":10})",
        R"({"Keys":["a","b"],"OverrideLabel":"title_data_override"})",
        R"({"Data":{"a":"1","b":null," c ":"x"},"KeysToRemove":["d"],"Permission":"Public"})",
        R"({"PlayFabId":"","Keys":["a"],"IfChangedFromDataVersion":0})",
        R"({"PlayFabId":"","Username":"abc1","Email":"x@y.co","TitleDisplayName":"Fuzzer"})",
        R"({"DisplayName":"Fuzz Name"})",
        R"({"ImageUrl":"https://example.com/a.png"})",
        R"({"EmailAddress":"c@d.co"})",
        R"({"Language":"en","ExpectedVersion":0,"Entity":{"Id":"x","Type":"title_player_account"}})",
        R"({"VirtualCurrency":"GC","Amount":2147483647})",
        R"({"EventName":"player_did_thing","Body":{"a":[1,2,{"b":null}],"c":"\u00e9\ud83d\ude00"},"Timestamp":"2024-01-01T00:00:00.5+02:00"})",
    };
}

const char* const kTokens[] = {"null",
                               "true",
                               "-0",
                               "1e999",
                               "2147483648",
                               "-2147483649",
                               "1.5",
                               "\"\"",
                               "\"\\u0000\"",
                               "[]",
                               "{}",
                               "\"\\ud800\"",
                               "\"\xff\xfe\"",
                               "[[[[[[[[[[",
                               "\""
                               "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                               "\"",
                               "\"!key\"",
                               "\"zh\"",
                               "0",
                               "-1",
                               "4294967296",
                               "\"\t\n\""};

std::string Mutate(std::string s, std::mt19937& rng) {
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 6) {
            case 0:  // flip a byte
                if (!s.empty()) s[at % s.size()] = static_cast<char>(rng());
                break;
            case 1:  // drop a span
                if (!s.empty()) s.erase(at % s.size(), 1 + rng() % 8);
                break;
            case 2:  // insert a token
                s.insert(at, kTokens[rng() % (sizeof kTokens / sizeof kTokens[0])]);
                break;
            case 3: {  // replace the value after a colon with a token
                size_t colon = s.find(':', at);
                if (colon != std::string::npos) {
                    size_t end = s.find_first_of(",}]", colon + 1);
                    s.replace(colon + 1, (end == std::string::npos ? s.size() : end) - colon - 1,
                              kTokens[rng() % (sizeof kTokens / sizeof kTokens[0])]);
                }
                break;
            }
            case 4:  // truncate
                s.resize(at);
                break;
            default:  // duplicate a span
                if (!s.empty()) s.insert(at, s.substr(rng() % s.size(), 1 + rng() % 16));
                break;
        }
    }
    return s;
}

TEST(RequestFuzz, MutatedRequestsAlwaysGetAnEnvelope) {
    int iterations = 4000;
    if (const char* env = getenv("QUORBITAL_FUZZ_ITERATIONS")) iterations = atoi(env);
    std::mt19937 rng(20240501);
    std::vector<std::string> seeds = Seeds("FUZZ");
    std::vector<uint8_t> input;
    for (int i = 0; i < iterations && failure.empty(); ++i) {
        size_t seedIndex = rng() % seeds.size();
        std::string body = rng() % 8 == 0 ? seeds[seedIndex] : Mutate(seeds[seedIndex], rng);
        input.clear();
        // Mostly the path the seed was written for, with a valid content type and the matching credential.
        bool matched = rng() % 4 != 0;
        uint8_t path = static_cast<uint8_t>(matched ? seedIndex + (seedIndex >= 15 ? 1 : 0) : rng());
        if (matched && seedIndex == 15) path = 15;
        uint8_t flags = matched ? static_cast<uint8_t>(path == 15 ? 4 : 0) : static_cast<uint8_t>(rng());
        input.push_back(path);
        input.push_back(flags);
        input.insert(input.end(), body.begin(), body.end());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    EXPECT_EQ(failure, "");
    // A driver whose inputs never succeed would test only the parser's front door.
    EXPECT_GT(successes, iterations / 10);
}

TEST(RequestFuzz, RandomBytesAlwaysGetAnEnvelope) {
    std::mt19937 rng(7);
    for (int i = 0; i < 1000 && failure.empty(); ++i) {
        std::vector<uint8_t> input(rng() % 64);
        for (uint8_t& b : input) b = static_cast<uint8_t>(rng());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace backend::test
