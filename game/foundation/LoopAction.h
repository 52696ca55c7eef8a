#pragma once
// An entry of the scheduler's per-frame loop list: a parameterless call bound to an owner. Two
// entries are equal when owner and operation are the same, so an entry built afresh for the same
// object and member function matches one registered earlier:
//     CoroutineUtils::Instance()->registLoop(LoopAction::Bind<&Spinner::Tick>(this));
//     CoroutineUtils::Instance()->removeLoop(LoopAction::Bind<&Spinner::Tick>(this));
// An entry is three pointers and copies freely; making one allocates nothing.

namespace game {

class LoopAction {
public:
    using Call = void (*)(void* owner);

    // owner's member function Method.
    template <auto Method, class C>
    static LoopAction Bind(C* owner) {
        return LoopAction(const_cast<void*>(static_cast<const void*>(owner)), &OperationKey<Method>::id,
                          [](void* o) { (static_cast<C*>(o)->*Method)(); });
    }
    // A free function, with no owner.
    template <void (*Function)()>
    static LoopAction Bind() {
        return LoopAction(nullptr, &OperationKey<Function>::id, [](void*) { Function(); });
    }
    // Any call, named by an operation key of the caller's choice (the address of something it owns).
    LoopAction(void* owner, const void* operation, Call call)
        : owner_(owner), operation_(operation), call_(call) {}

    void operator()() const { call_(owner_); }
    const void* Owner() const { return owner_; }
    const void* Operation() const { return operation_; }

    friend bool operator==(const LoopAction& a, const LoopAction& b) {
        return a.owner_ == b.owner_ && a.operation_ == b.operation_;
    }

private:
    // One object per operation; its address is the operation's identity.
    template <auto>
    struct OperationKey {
        static constexpr char id = 0;
    };

    void* owner_;
    const void* operation_;
    Call call_;
};

}  // namespace game
