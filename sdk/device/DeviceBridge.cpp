/*
 * Answers questions about the machine from Linux sources: files under /sys, uname and environment
 * variables. Callers reach the answers through a slot in the current runtime, which starts with
 * the fixed bridge and takes another through Install. The device identifier is the one answer with
 * lasting state: it is read from or written to the data directory at the first request, then
 * served from memory. The others are looked up again at each call and fall back to a plain default
 * when the source gives nothing.
 */
#include "sdk/device/DeviceBridge.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace sdk {

namespace {

// The runtime's slot for its bridge: a fixed one unless a session installs another.
struct BridgeSlot {
    std::unique_ptr<DeviceBridge> bridge = std::make_unique<FixedDeviceBridge>();
};

// Upper-case digits are refused too, so a stored identifier has to match the form NewDeviceId
// makes.
bool IsDeviceId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A missing file, an unreadable one and a blank first line all give an empty text, so callers need
// one test for the three.
std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\n'))
        line.pop_back();
    return line;
}

bool WriteAtomically(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The text goes to a neighbouring file first, so a write that stops halfway leaves an existing
    // file at path untouched. Being in the same folder, the temporary can be renamed without
    // crossing file systems.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream file(temporary, std::ios::trunc);
        if (!file) return false;
        file << text << '\n';
        file.flush();
        if (!file) return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

}  // namespace

DeviceBridge& DeviceBridge::Instance() {
    return *engine::Runtime::Current().Get<BridgeSlot>().bridge;
}

void DeviceBridge::Install(std::unique_ptr<DeviceBridge> bridge) {
    // The previous bridge is destroyed here, so a reference taken from Instance() earlier must not
    // be used afterwards. The new one must not be null, since Instance() dereferences it.
    engine::Runtime::Current().Get<BridgeSlot>().bridge = std::move(bridge);
}

DesktopDeviceBridge::DesktopDeviceBridge(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::string DesktopDeviceBridge::NewDeviceId() {
    std::random_device random;  // the system's entropy source, not a seeded sequence
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (int word = 0; word < 4; ++word) {
        // Four words of 32 bits give eight digits each, 32 in all. The low four bits come first,
        // so 0x1234abcd becomes "dcba4321"; the order does not matter for a random number.
        std::uint32_t bits = random();
        for (int nibble = 0; nibble < 8; ++nibble) {
            id += kHex[bits & 0xF];
            bits >>= 4;
        }
    }
    return id;
}

std::string DesktopDeviceBridge::LoadOrCreateDeviceId(const std::string& dataDir) {
    const std::filesystem::path path = std::filesystem::path(dataDir) / "device_id";
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    if (present) {
        std::string stored = FirstLine(path.string());
        // A valid identifier is returned without touching the file; anything else is replaced
        // below by a fresh one.
        if (IsDeviceId(stored)) return stored;
        engine::Log::Warning("device_id is damaged; the device gets a new identifier");
    }
    std::string id = NewDeviceId();
    if (!WriteAtomically(path, id))
        engine::Log::Warning("device_id cannot be written; the identifier holds for this run only");
    return id;
}

std::string DesktopDeviceBridge::DeviceId() {
    // Empty means not asked for yet. Keeping the result also holds an identifier that could not be
    // stored steady for the run.
    if (deviceId_.empty()) deviceId_ = LoadOrCreateDeviceId(dataDir_);
    return deviceId_;
}

std::string DesktopDeviceBridge::Model() {
    std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    // Some firmware leaves this placeholder where the product name belongs.
    if (product.empty() || product == "To Be Filled By O.E.M.") return "Desktop";
    std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    // Avoids naming the vendor twice: vendor "ABC" with product "ABC One" stays "ABC One", while
    // product "One" becomes "ABC One".
    if (vendor.empty() || product.rfind(vendor, 0) == 0) return product;
    return vendor + " " + product;
}

std::string DesktopDeviceBridge::System() {
    utsname info{};
    if (uname(&info) != 0) return "Linux";
    return std::string(info.sysname) + " " + info.release;
}

std::string DesktopDeviceBridge::Locale() {
    // The order is the POSIX precedence for messages, and a variable set to an empty text counts
    // as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

bool DesktopDeviceBridge::NetworkUp() {
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty walk and the answer
    // false.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        const std::string name = entry.path().filename().string();
        // The loopback interface exists without any network, so it says nothing about a
        // connection.
        if (name == "lo") continue;
        if (FirstLine((entry.path() / "operstate").string()) == "up") return true;
    }
    return false;
}

bool DesktopDeviceBridge::MobileNetwork() {
    std::error_code ec;
    bool mobileUp = false;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "lo" || FirstLine((entry.path() / "operstate").string()) != "up") continue;
        // The directory order is unspecified, so a wwan interface found first cannot settle the
        // answer. With wwan0 and eth0 both up the result is false either way; with wwan0 alone it
        // is true.
        if (name.rfind("wwan", 0) != 0) return false;  // a local network is preferred when both are up
        mobileUp = true;
    }
    // False also when nothing is up, so NetworkUp() is needed to tell that from a local network.
    return mobileUp;
}

}  // namespace sdk
