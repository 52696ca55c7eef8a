#pragma once
// How many password hashes run at once: per client address and in all. A hash takes the better
// part of a second of one core, so a storm of logins (right or wrong passwords, registrations)
// would otherwise hold every worker thread and starve every other client. Over a limit the caller
// is refused at once, before it hashes anything.
#include <mutex>
#include <string>
#include <unordered_map>

namespace backend {

class PasswordHashGate {
public:
    // A limit of 0 turns it off.
    PasswordHashGate(int perAddress, int inAll) : perAddress_(perAddress), inAll_(inAll) {}
    PasswordHashGate(const PasswordHashGate&) = delete;
    PasswordHashGate& operator=(const PasswordHashGate&) = delete;

    // Held while one hash runs; leaving the scope lets the next one in.
    class Turn {
    public:
        Turn(Turn&& other) noexcept : gate_(other.gate_), address_(std::move(other.address_)) {
            other.gate_ = nullptr;
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (gate_) gate_->Leave(address_);
        }

    private:
        friend class PasswordHashGate;
        Turn(PasswordHashGate* gate, std::string address) : gate_(gate), address_(std::move(address)) {}
        PasswordHashGate* gate_;
        std::string address_;
    };

    // A turn, or false in `granted` when the address (empty: a call not from the network, counted
    // in all only) or the whole server has as many hashes running as it may.
    Turn Enter(const std::string& address, bool* granted);

private:
    void Leave(const std::string& address);

    const int perAddress_, inAll_;
    std::mutex mutex_;
    std::unordered_map<std::string, int> running_;
    int total_ = 0;
};

}  // namespace backend
