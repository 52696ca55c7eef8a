/*
 * Records each request as text and answers with failure, so callers take their fallback path on a
 * desktop.
 */
#include "sdk/android/AndroidJava.h"

#include "engine/core/Runtime.h"

namespace sdk {

AndroidJava& AndroidJava::Instance() {
    return engine::Runtime::Current().Get<AndroidJava>();
}

void AndroidJava::Record(std::string call) {
    // Dropping the oldest before adding keeps the list at kMaxCalls at most.
    if (calls_.size() == kMaxCalls) calls_.pop_front();
    calls_.push_back(std::move(call));
}

int AndroidJava::NewObject(std::string_view className) {
    Record("new " + std::string(className));
    // A caller that goes on with this handle is recorded as "0.METHOD(TEXT)".
    return 0;
}

bool AndroidJava::Call(int object, std::string_view method, std::string_view argument) {
    Record(std::to_string(object) + "." + std::string(method) + "(" + std::string(argument) + ")");
    return false;
}

bool AndroidJava::CallStatic(std::string_view className, std::string_view method, int object) {
    Record(std::string(className) + "." + std::string(method) + "(" + std::to_string(object) + ")");
    return false;
}

}  // namespace sdk
