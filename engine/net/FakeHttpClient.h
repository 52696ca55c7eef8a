#pragma once
// A scripted HTTP client for tests: it records every request and answers with responses the test
// queues per URL. Answers are delivered like the real client's, from the next Poll().

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/RequestSlots.h"

namespace engine {

class FakeHttpClient final : public HttpClient {
public:
    struct RecordedRequest {
        HttpRequestHandle handle;
        HttpRequest request;
    };

    HttpRequestHandle Post(HttpRequest request, HttpCompletion completion) override;
    bool Cancel(HttpRequestHandle handle) override;
    void CancelAll() override;
    bool IsPending(HttpRequestHandle handle) const override;
    void Poll() override;

    // Requests and responses to one URL pair up in order: a queued response answers the oldest request
    // to `url` that is still waiting, or else the next one posted. A request with nothing queued waits.
    void QueueResponse(const std::string& url, HttpResponse response);
    // Answers one waiting request. False when the handle is stale or the request has its answer already.
    bool Respond(HttpRequestHandle handle, HttpResponse response);
    // Answers every waiting request as a real client does when its time limit runs out; returns how many.
    int TimeOutWaiting();

    // Every request posted, oldest first (cancelled and answered ones included).
    const std::vector<RecordedRequest>& Requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }
    // Requests posted and not yet answered nor cancelled.
    int WaitingCount() const { return static_cast<int>(waiting_.size()); }

private:
    struct Pending {
        HttpCompletion completion;
        std::string url;
        bool answered = false;
        HttpResponse response;
    };
    void Answer(HttpRequestHandle handle, Pending& pending, HttpResponse response);

    RequestSlots<Pending> slots_;
    std::vector<RecordedRequest> requests_;
    std::vector<HttpRequestHandle> waiting_;  // oldest first
    std::map<std::string, std::deque<HttpResponse>> queued_;
    std::vector<HttpRequestHandle> ready_;       // answered, to deliver at the next Poll
    std::vector<HttpRequestHandle> delivering_;  // the batch of the Poll in progress
};

}  // namespace engine
