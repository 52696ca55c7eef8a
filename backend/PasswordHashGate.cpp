/*
 * Admits a password hash by counting it under one mutex, per address and in total, and gives both
 * counts back when the returned Turn is destroyed.
 */
#include "backend/PasswordHashGate.h"

namespace backend {

PasswordHashGate::Turn PasswordHashGate::Enter(const std::string& address, bool* granted) {
    std::lock_guard<std::mutex> lock(mutex_);
    int mine = address.empty() ? 0 : running_[address];
    if ((inAll_ > 0 && total_ >= inAll_) || (perAddress_ > 0 && !address.empty() && mine >= perAddress_)) {
        // The look-up above inserted a zero entry; dropping it keeps refused addresses from piling
        // up in the map.
        if (!address.empty() && mine == 0) running_.erase(address);
        *granted = false;
        return Turn(nullptr, std::string());
    }
    if (!address.empty()) ++running_[address];
    ++total_;
    *granted = true;
    return Turn(this, address);
}

void PasswordHashGate::Leave(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    --total_;
    if (address.empty()) return;
    auto it = running_.find(address);
    if (it != running_.end() && --it->second <= 0) running_.erase(it);
}

}  // namespace backend
