// The messages of grapherrormsg.

#include <array>
#include <string>
#include <string_view>

#include "graphics/graph.h"

namespace glimtok::graphics {
namespace {

enum class FileName { None, Driver, Font };

struct Message {
  int code;
  std::string_view text;
  FileName file = FileName::None;  // the name between parentheses after the text
};

// Codes -16 and -17 have no row, as the enum goes from -15 to -18. The array size has to match the
// rows: a spare element would be zero-filled, with code 0 and no text.
constexpr std::array<Message, 17> kMessages = {{
    {grOk, "No error"},
    {grNoInitGraph, "(BGI) graphics not installed"},
    {grNotDetected, "Graphics hardware not detected"},
    {grFileNotFound, "Device driver file not found", FileName::Driver},
    {grInvalidDriver, "Invalid device driver file", FileName::Driver},
    {grNoLoadMem, "Not enough memory to load driver"},
    {grNoScanMem, "Out of memory in scan fill"},
    {grNoFloodMem, "Out of memory in flood fill"},
    {grFontNotFound, "Font file not found", FileName::Font},
    {grNoFontMem, "Not enough memory to load font"},
    {grInvalidMode, "Invalid graphics mode for selected driver"},
    {grError, "Graphics error"},
    {grIOerror, "Graphics I/O error"},
    {grInvalidFont, "Invalid font file", FileName::Font},
    {grInvalidFontNum, "Invalid font number"},
    {grInvalidDeviceNum, "Invalid device number"},
    {grInvalidVersion, "Invalid version number"},
}};

}  // namespace

// Leaves the stored result alone, so it can be asked again for the same code. A code without a
// row, such as -16, gives "Graphics error (-16)".
std::string Graph::grapherrormsg(int code) const {
  for (const Message& message : kMessages) {
    if (message.code != code) continue;
    std::string text(message.text);
    // The name is the one last built, whatever call produced the code; before one is built the
    // parentheses are empty.
    if (message.file == FileName::Driver) text += " (" + driver_file_name_ + ")";
    if (message.file == FileName::Font) text += " (" + font_file_name_ + ")";
    return text;
  }
  return "Graphics error (" + std::to_string(code) + ")";
}

}  // namespace glimtok::graphics
