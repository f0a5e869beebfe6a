// Value forms of the settings file, kept free of the platform so they can be
// tested natively: the truth rule for flags and the "r,g,b" colour form.
#pragma once

#include <cstdint>
#include <string>

// A flag as read from the file. Empty text (key absent or value empty) gives
// the key's default; otherwise only the first character counts: 't', 'y',
// '-' (any case) or a digit other than '0' read as true, anything else false.
bool truthFromText(const char* text, bool fallback);

const char* truthText(bool value);

// A colour 0x00BBGGRR from "r, g, b" (spaces after the commas allowed). Empty
// text gives the fallback. Each component keeps the low 8 bits of the number
// read; a component that is missing counts as 0.
uint32_t colourFromText(const char* text, uint32_t fallback);

// "r,g,b" in decimal without spaces: white is "255,255,255".
std::string colourText(uint32_t colour);
