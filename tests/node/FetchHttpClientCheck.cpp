// The browser's HTTP client under Node, whose fetch() is the browser's, against a loopback server
// (LoopbackServer.js). Answers arrive from Node's event loop, so the checks run as frames of a main
// loop, as the game does, and end the program with the number of failures as its exit status.
#include <emscripten.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/FetchHttpClient.h"

namespace {

using engine::FetchHttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

struct Check {
    const char* what;
    HttpRequest request;
    std::function<std::string(const HttpResponse&)> verdict;  // empty: as expected
    bool done = false;
    engine::HttpRequestHandle handle;
};

std::unique_ptr<FetchHttpClient> client;
std::vector<Check> checks;
int failures = 0;
int frames = 0;
int completionsOfCancelled = 0;

std::string Expect(bool ok, const std::string& why) {
    return ok ? std::string() : why;
}

void Fail(const char* what, const std::string& why) {
    std::printf("FAILED %s: %s\n", what, why.c_str());
    ++failures;
}

void Frame() {
    ++frames;
    const bool postedThisFrame = frames == 1;
    client->Poll();
    if (postedThisFrame) {
        for (Check& c : checks)
            if (!c.done && client->IsPending(c.handle) == false) Fail(c.what, "not pending after Post");
    }
    bool all = true;
    for (const Check& c : checks) all = all && c.done;
    // Frames run every few milliseconds; 3,000 of them leave the slowest check (a 0.3 s limit) ample time.
    if (all || frames > 3000) {
        for (const Check& c : checks)
            if (!c.done) Fail(c.what, "no completion");
        if (completionsOfCancelled != 0) Fail("cancel", "a cancelled request's completion ran");
        client.reset();
        std::printf("%zu checks, %d failed\n", checks.size(), failures);
        emscripten_force_exit(failures);
    }
}

}  // namespace

int main() {
    const int port = emscripten_run_script_int("Module.loopbackPort");
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    client = std::make_unique<FetchHttpClient>(engine::FetchHttpClientDesc{.maxResponseBytes = 1000});
    const std::string binary("a\0\xff\n", 4);
    checks = {
        {"echo",
         {.url = base + "/echo", .headers = {{"X-Test", "seven"}}, .body = binary},
         [&](const HttpResponse& r) {
             if (!r.Ok()) return "status " + std::to_string(r.status) + " error " + r.error;
             if (r.body != binary) return std::string("the body did not come back byte for byte");
             const std::string* echo = r.Header("x-echo");
             return Expect(echo && *echo == "seven",
                           "the request header did not arrive or the answer's is missing");
         }},
        {"an error status is an answer",
         {.url = base + "/status/503"},
         [](const HttpResponse& r) {
             return Expect(r.status == 503 && r.error.empty() && r.body == "busy" && !r.Ok(),
                           "status " + std::to_string(r.status) + " error " + r.error);
         }},
        {"time limit",
         {.url = base + "/slow", .timeLimitSeconds = 0.3f},
         [](const HttpResponse& r) {
             return Expect(r.timedOut && r.status == 0 && r.error.find("timed out") != std::string::npos,
                           "error " + r.error);
         }},
        {"redirects are not followed",
         {.url = base + "/redirect"},
         [](const HttpResponse& r) {
             return Expect(r.status == 0 && r.error.find("redirect") != std::string::npos,
                           "error " + r.error);
         }},
        {"a response past the limit",
         {.url = base + "/big"},
         [](const HttpResponse& r) {
             return Expect(r.status == 0 && r.error.find("larger than 1000") != std::string::npos,
                           "error " + r.error);
         }},
        {"no server",
         {.url = "http://127.0.0.1:1/echo"},
         [](const HttpResponse& r) { return Expect(r.status == 0 && !r.error.empty(), "no error"); }},
        {"not http",
         {.url = "file:///etc/passwd"},
         [](const HttpResponse& r) {
             return Expect(r.error == "only http and https addresses are supported", "error " + r.error);
         }},
        {"a header that adds a header",
         {.url = base + "/echo", .headers = {{"X-Test", "a\r\nX-Other: b"}}},
         [](const HttpResponse& r) { return Expect(r.error == "invalid header", "error " + r.error); }},
    };
    for (Check& c : checks) {
        Check* self = &c;
        c.handle = client->Post(c.request, [self](const HttpResponse& r) {
            if (self->done) Fail(self->what, "completion ran twice");
            self->done = true;
            std::string why = self->verdict(r);
            if (!why.empty()) Fail(self->what, why);
        });
    }
    // A cancelled request never completes, and its handle goes stale.
    engine::HttpRequestHandle cancelled = client->Post({.url = base + "/echo", .body = "x"},
                                                       [](const HttpResponse&) { ++completionsOfCancelled; });
    if (!client->Cancel(cancelled) || client->Cancel(cancelled) || client->IsPending(cancelled))
        Fail("cancel", "the handle did not go stale");
    // Completions run from Poll only, never inside Post, even for a request that fails at once.
    for (const Check& c : checks)
        if (c.done) Fail(c.what, "completed inside Post");
    emscripten_set_main_loop(Frame, 0, 1);  // main does not return: its locals stay
    return 0;
}
