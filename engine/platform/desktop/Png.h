#pragma once
// PNG files for screenshots (and for tests that look at them).

#include <cstdint>
#include <string>
#include <vector>

namespace engine::desktop {

// RGBA rows, top row first. Logs and returns false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// Reads any PNG as RGBA; false when the file is missing or not a PNG.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba);

}  // namespace engine::desktop
