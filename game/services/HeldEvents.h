#pragma once
// Events an analytics sink holds back until its service has started: names and contents at the
// same index, oldest first. At most kCapacity are held; a new one beyond that drops the oldest, and
// the drops are counted, so a service that never starts costs bounded memory.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace DeraZezuDOR {

struct HeldEvents {
    static constexpr size_t kCapacity = 1000;

    std::deque<std::string> EventContentID;
    std::deque<std::string> EventDescription;
    std::int64_t dropped = 0;

    void Hold(std::string_view name, std::string_view content) {
        if (EventContentID.size() >= kCapacity) {
            EventContentID.pop_front();
            EventDescription.pop_front();
            ++dropped;
        }
        EventContentID.emplace_back(name);
        EventDescription.emplace_back(content);
    }
    size_t Size() const { return EventContentID.size(); }
};

}  // namespace DeraZezuDOR
