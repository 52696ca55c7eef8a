#pragma once
// One slot of a folder's hook table: a call that a lower folder makes into code above it. The
// folder that makes the call owns the slot; the game's session wiring fills it with the upper
// folder's handler. An empty slot does nothing and answers a default value, so a folder runs and
// is tested on its own.

#include <functional>
#include <type_traits>
#include <utility>

namespace game {

template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    Hook() = default;
    Hook(Function handler) : handler_(std::move(handler)) {}  // NOLINT: filled by assignment
    Hook& operator=(Function handler) {
        handler_ = std::move(handler);
        return *this;
    }

    explicit operator bool() const { return static_cast<bool>(handler_); }

    // Runs the handler, or answers R{} when the slot is empty.
    R operator()(Args... args) const {
        if (handler_) return handler_(std::forward<Args>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

private:
    Function handler_;
};

}  // namespace game
