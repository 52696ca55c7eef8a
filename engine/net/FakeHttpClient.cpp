/*
 * Plays the server in memory: a posted request is either answered from the responses queued for
 * its URL or left waiting until one is supplied or it is timed out. Every answer passes through
 * Answer, which moves the handle from waiting_ to ready_, and Poll later runs the completion. A
 * slot lives from Post until Poll or Cancel removes it, so a stale handle finds nothing.
 */
#include "engine/net/FakeHttpClient.h"

#include <algorithm>
#include <utility>

namespace engine {

HttpRequestHandle FakeHttpClient::Post(HttpRequest request, HttpCompletion completion) {
    HttpRequestHandle handle = slots_.Add(Pending{std::move(completion), request.url, false, {}});
    requests_.push_back({handle, std::move(request)});
    // The URL is read back from the slot because request has just been moved from.
    auto queue = queued_.find(slots_.Get(handle)->url);
    if (queue != queued_.end() && !queue->second.empty()) {
        HttpResponse response = std::move(queue->second.front());
        queue->second.pop_front();
        Answer(handle, *slots_.Get(handle), std::move(response));
    } else {
        waiting_.push_back(handle);
    }
    return handle;
}

void FakeHttpClient::Answer(HttpRequestHandle handle, Pending& pending, HttpResponse response) {
    pending.answered = true;
    pending.response = std::move(response);
    ready_.push_back(handle);
    // This changes waiting_, so a caller looping over that list must stop after the call or loop
    // over a copy.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), handle), waiting_.end());
}

void FakeHttpClient::QueueResponse(const std::string& url, HttpResponse response) {
    for (HttpRequestHandle handle : waiting_) {
        Pending* pending = slots_.Get(handle);
        if (pending && pending->url == url) {
            Answer(handle, *pending, std::move(response));
            return;
        }
    }
    queued_[url].push_back(std::move(response));
}

bool FakeHttpClient::Respond(HttpRequestHandle handle, HttpResponse response) {
    Pending* pending = slots_.Get(handle);
    if (!pending || pending->answered) return false;
    Answer(handle, *pending, std::move(response));
    return true;
}

int FakeHttpClient::TimeOutWaiting() {
    // The loop runs on a copy since Answer erases from waiting_. With three requests waiting it
    // returns 3 and leaves waiting_ empty; their completions still wait for Poll.
    std::vector<HttpRequestHandle> all = waiting_;
    for (HttpRequestHandle handle : all) {
        HttpResponse response;
        response.error = "timed out";
        response.timedOut = true;
        Answer(handle, *slots_.Get(handle), std::move(response));
    }
    return static_cast<int>(all.size());
}

bool FakeHttpClient::Cancel(HttpRequestHandle handle) {
    if (!slots_.Get(handle)) return false;
    slots_.Remove(handle);
    // A handle already in ready_ stays there; Poll skips it because its slot is gone.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), handle), waiting_.end());
    return true;
}

void FakeHttpClient::CancelAll() {
    std::vector<HttpRequestHandle> handles;
    slots_.ForEach([&handles](HttpRequestHandle handle, auto&) { handles.push_back(handle); });
    for (HttpRequestHandle handle : handles) Cancel(handle);
}

bool FakeHttpClient::IsPending(HttpRequestHandle handle) const {
    return slots_.Get(handle) != nullptr;
}

void FakeHttpClient::Poll() {
    if (ready_.empty()) return;
    // Answers that arrive while this batch runs (a completion posting again) wait for the next Poll.
    std::swap(ready_, delivering_);
    for (HttpRequestHandle handle : delivering_) {
        if (!slots_.Get(handle)) continue;  // cancelled after its answer arrived
        // The slot is emptied before the completion runs, so IsPending is already false inside it
        // and a new Post may reuse the slot.
        Pending pending = slots_.Remove(handle);
        if (pending.completion) pending.completion(pending.response);
    }
    delivering_.clear();
}

}  // namespace engine
