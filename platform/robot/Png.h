// Writing the screen as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsy::robot {

// Writes width x height pixels 0x00RRGGBB (top-down) as an 8-bit RGB PNG; false with a reason in *error.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels, std::string* error);

}  // namespace tsy::robot
