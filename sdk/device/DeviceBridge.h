#pragma once
// What the machine says about itself: the installation's device identifier, the model, the
// operating system, the language and region settings and the kind of network that reaches the
// internet. The game's PhoneInfo asks through this, the way a phone game asks its platform.
//
// One bridge per runtime: DeviceBridge::Instance(). Until a session installs the desktop bridge the
// runtime has a fixed one (FixedDeviceBridge) whose answers a test sets.

#include <memory>
#include <string>

namespace sdk {

class DeviceBridge {
public:
    virtual ~DeviceBridge() = default;

    // The current runtime's bridge; a fixed one with its default answers when none was installed.
    static DeviceBridge& Instance();
    // Installs the bridge of the current runtime (before anyone asks for it, or to replace it).
    static void Install(std::unique_ptr<DeviceBridge> bridge);

    // A 32-character lower-case hexadecimal text that stays the same for this installation.
    virtual std::string DeviceId() = 0;
    virtual std::string Model() = 0;
    virtual std::string System() = 0;
    // The locale name of the user's language settings, such as "en_US.UTF-8"; empty when unset.
    virtual std::string Locale() = 0;
    // True when the internet is reached through a mobile carrier's network, false for a local area
    // network; NetworkUp false when no network interface is up at all.
    virtual bool NetworkUp() = 0;
    virtual bool MobileNetwork() = 0;
};

// Answers that a test sets; the defaults describe a plain English-speaking desktop on a local network.
class FixedDeviceBridge final : public DeviceBridge {
public:
    std::string deviceId = "00000000000000000000000000000001";
    std::string model = "Desktop";
    std::string system = "Linux";
    std::string locale = "en_US.UTF-8";
    bool networkUp = true;
    bool mobileNetwork = false;

    std::string DeviceId() override { return deviceId; }
    std::string Model() override { return model; }
    std::string System() override { return system; }
    std::string Locale() override { return locale; }
    bool NetworkUp() override { return networkUp; }
    bool MobileNetwork() override { return mobileNetwork; }
};

// The desktop: the identifier is a random 128-bit number made once and kept in the data directory
// (file "device_id"), so two data directories never share one and no hardware id leaves the
// machine. The model comes from the firmware tables when readable ("Desktop" otherwise), the system
// from uname ("Linux" otherwise), the locale from LC_ALL, LC_MESSAGES or LANG, the network from the
// interfaces under /sys/class/net that are up (wwan* counts as mobile).
class DesktopDeviceBridge final : public DeviceBridge {
public:
    explicit DesktopDeviceBridge(std::string dataDir);

    std::string DeviceId() override;
    std::string Model() override;
    std::string System() override;
    std::string Locale() override;
    bool NetworkUp() override;
    bool MobileNetwork() override;

    // Reads DIR/device_id, or makes and stores a fresh identifier when the file is missing or damaged.
    // When the file cannot be written the identifier still holds for this run. Exposed for tests.
    static std::string LoadOrCreateDeviceId(const std::string& dataDir);
    // A fresh random identifier: 32 lower-case hexadecimal characters.
    static std::string NewDeviceId();

private:
    std::string dataDir_;
    std::string deviceId_;  // read once: the file does not change under a running game
};

}  // namespace sdk
