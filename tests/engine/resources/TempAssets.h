#pragma once
// A throw-away asset folder for one test: files are written under a fresh temporary directory,
// removed again when the folder goes.

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace engine::testing {

class TempAssets {
public:
    const std::string& Dir() const { return folder_.Path(); }
    void Write(const std::string& path, const std::string& content) const {
        std::filesystem::path full = std::filesystem::path(Dir()) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
    }

private:
    testsupport::TempFolder folder_{"quorbital-assets"};
};

}  // namespace engine::testing
