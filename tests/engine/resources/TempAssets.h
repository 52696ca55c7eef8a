#pragma once
// A throw-away asset folder for one test: files are written under a fresh temporary directory,
// removed again when the folder goes.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace engine::testing {

class TempAssets {
public:
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorbital-assets-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::string& Dir() const { return dir_; }
    void Write(const std::string& path, const std::string& content) const {
        std::filesystem::path full = std::filesystem::path(dir_) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
    }

private:
    std::string dir_;
};

}  // namespace engine::testing
