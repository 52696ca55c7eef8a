/*
 * Start stores the listener and raises due_; the next frame poll lowers it and makes the single
 * report.
 */
#include "sdk/attribution/AttributionService.h"

#include "engine/core/Runtime.h"

namespace sdk {

AttributionService& AttributionService::Instance() {
    return engine::Runtime::Current().Get<AttributionService>();
}

AttributionService::AttributionService() : AttributionService(engine::Runtime::Current()) {}

AttributionService::AttributionService(engine::Runtime& runtime) {
    runtime.AddFramePoll([this] { Poll(); });
}

void AttributionService::Start(AttributionCall onAttribution) {
    if (started_) return;
    started_ = true;
    due_ = true;
    listener_ = std::move(onAttribution);
}

void AttributionService::Poll() {
    if (!due_) return;
    due_ = false;
    // The text is read here, so a SetAttribution between Start and this poll still reaches the
    // listener.
    if (listener_) listener_(attribution_);
}

}  // namespace sdk
