/*
 * Checks how the desktop device id is made, stored and read back. LoadOrCreateDeviceId takes a
 * data folder and returns the id in its device_id file if that is well formed; otherwise it makes
 * a new one and stores it. A DesktopDeviceBridge on the same folder gives that id through
 * DeviceId(). Each test has a temporary folder of its own, made in SetUp and removed in TearDown,
 * so no id passes from one test to another.
 */
#include "sdk/device/DeviceBridge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sdk {
namespace {

class DeviceIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qdevice-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so it needs the string's own buffer,
        // and pattern holds the finished path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // One test takes the write right away, and entries cannot be deleted from a folder without
        // it, so it is given back before the removal.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    // Gives the first line without its newline, or an empty string when there is no file.
    std::string Stored(const std::filesystem::path& d) {
        std::ifstream file(d / "device_id");
        std::string line;
        std::getline(file, line);
        return line;
    }
    static bool LooksLikeId(const std::string& id) {
        return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    }
    std::filesystem::path dir;
};

TEST_F(DeviceIdTest, MadeOnceAndKeptInTheDataDirectory) {
    const std::string first = DesktopDeviceBridge::LoadOrCreateDeviceId(dir.string());
    EXPECT_TRUE(LooksLikeId(first)) << first;
    EXPECT_EQ(Stored(dir), first);
    EXPECT_EQ(DesktopDeviceBridge::LoadOrCreateDeviceId(dir.string()), first);
    // A second bridge on the same folder (the next start) reads the same id.
    DesktopDeviceBridge next(dir.string());
    EXPECT_EQ(next.DeviceId(), first);
}

TEST_F(DeviceIdTest, TwoDataDirectoriesNeverShareAnId) {
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    EXPECT_NE(DesktopDeviceBridge::LoadOrCreateDeviceId((dir / "a").string()),
              DesktopDeviceBridge::LoadOrCreateDeviceId((dir / "b").string()));
}

TEST_F(DeviceIdTest, MissingDataDirectoryIsCreated) {
    const std::string id = DesktopDeviceBridge::LoadOrCreateDeviceId((dir / "new" / "deeper").string());
    EXPECT_EQ(Stored(dir / "new" / "deeper"), id);
}

TEST_F(DeviceIdTest, DamagedFileIsReplacedWithAFreshId) {
    // Each a file an editor, a crash or a wrong copy could leave behind.
    const char* damaged[] = {
        "",                                    // empty
        "0123456789abcdef",                    // half an id
        "0123456789ABCDEF0123456789ABCDEF",    // upper case: not what the game writes
        "0123456789abcdef0123456789abcdeg",    // a letter that is not hexadecimal
        "0123456789abcdef0123456789abcdef00",  // too long
    };
    for (const char* text : damaged) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the id is asked for. The "empty" case is therefore a file with just a newline.
        std::ofstream(dir / "device_id", std::ios::trunc) << text << '\n';
        const std::string id = DesktopDeviceBridge::LoadOrCreateDeviceId(dir.string());
        EXPECT_TRUE(LooksLikeId(id)) << "stored: '" << text << "' gave " << id;
        EXPECT_NE(id, text);
        EXPECT_EQ(Stored(dir), id) << "stored: '" << text << "'";
    }
}

TEST_F(DeviceIdTest, UnwritableFolderStillGivesAnIdForTheRun) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    // The read and search rights stay, so the last check can still look inside the folder; what
    // fails is creating a file there.
    std::filesystem::permissions(dir,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    DesktopDeviceBridge bridge(dir.string());
    const std::string id = bridge.DeviceId();
    EXPECT_TRUE(LooksLikeId(id));
    EXPECT_EQ(bridge.DeviceId(), id);  // the same for the whole run
    EXPECT_FALSE(std::filesystem::exists(dir / "device_id"));
}

}  // namespace
}  // namespace sdk
