#pragma once
// Non-blocking HTTP POST requests whose completions run on the main thread, from the frame loop.
// (Filled in by the HTTP work.)

namespace engine {

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Step 1 of the frame: deliver the completions of finished requests.
    virtual void Poll() {}
};

}  // namespace engine
