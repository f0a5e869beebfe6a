// The six controller models as the names of configuration and FPGA files
// tell them, and the codes the controller is given for each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The configuration code of a file name (name with extension, no folder)
// whose first ten characters name a model exactly, letter case included.
std::optional<int32_t> configurationCodeOf(const std::string& fileName);

// The FPGA code of a file name that is exactly a model's FPGA file name.
std::optional<int32_t> fpgaCodeOf(const std::string& fileName);
