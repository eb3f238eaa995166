#pragma once
// Registering the fonts and drivers that the program carries.

#include <string_view>

namespace glimtok {

void RegisterFonts();
void RegisterDrivers();
[[noreturn]] void FontAbort(std::string_view name);
[[noreturn]] void DriverAbort(std::string_view name);

}  // namespace glimtok
