#pragma once
// The engine's bridge to Android classes, on a desktop: there are no Android classes here, so
// every call is recorded (the most recent kMaxCalls) and reports failure, which callers catch and
// ignore as they would an Android exception.

#include <deque>
#include <string>
#include <string_view>

namespace sdk {

class AndroidJava {
public:
    static constexpr size_t kMaxCalls = 100;

    static AndroidJava& Instance();

    // A handle of a new object of the class (0: none could be made, always so on a desktop).
    int NewObject(std::string_view className);
    // An instance method with one text argument; false when it could not run.
    bool Call(int object, std::string_view method, std::string_view argument);
    // A static method with one object argument; false when it could not run.
    bool CallStatic(std::string_view className, std::string_view method, int object);

    // "new CLASS", "OBJECT.METHOD(TEXT)", "CLASS.METHOD(OBJECT)", oldest first.
    const std::deque<std::string>& Calls() const { return calls_; }

private:
    void Record(std::string call);
    std::deque<std::string> calls_;
};

}  // namespace sdk
