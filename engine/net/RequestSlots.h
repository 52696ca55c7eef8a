#pragma once
// Generation-counted slots for the requests of an HTTP client. Internal to engine/net.

#include <cstdint>
#include <vector>

#include "engine/net/HttpClient.h"

namespace engine {

template <class T>
class RequestSlots {
public:
    HttpRequestHandle Add(T value) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& slot = slots_[index];
        slot.used = true;
        slot.value = std::move(value);
        return {index, slot.generation};
    }
    // The value for a live handle, or null for a stale one.
    T* Get(HttpRequestHandle handle) {
        if (handle.index >= slots_.size()) return nullptr;
        Slot& slot = slots_[handle.index];
        return slot.used && slot.generation == handle.generation ? &slot.value : nullptr;
    }
    const T* Get(HttpRequestHandle handle) const { return const_cast<RequestSlots*>(this)->Get(handle); }
    // Frees a live slot; its handle becomes stale. Returns the value that was held.
    T Remove(HttpRequestHandle handle) {
        Slot& slot = slots_[handle.index];
        T value = std::move(slot.value);
        slot.value = T();
        slot.used = false;
        if (++slot.generation == 0) slot.generation = 1;  // 0 stays "no request"
        free_.push_back(handle.index);
        return value;
    }
    template <class F>
    void ForEach(F&& f) {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].used) f(HttpRequestHandle{i, slots_[i].generation}, slots_[i].value);
    }
    size_t Count() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        std::uint32_t generation = 1;
        bool used = false;
        T value{};
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace engine
