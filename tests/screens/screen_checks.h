#pragma once
// Runs the program on the replay host and compares what it left on the screen.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/replay/replay.h"
#include "machine/video.h"

namespace glimtok::screens_test {

inline replay::ReplayResult RunScript(std::string_view script) {
  auto parsed = replay::parse_key_script(script);
  replay::ReplayOptions options;
  if (auto* keys = std::get_if<std::vector<replay::ScriptKey>>(&parsed)) {
    options.keys = *keys;
  } else {
    ADD_FAILURE() << "key script refused: " << script;
  }
  return replay::run_replay(options);
}

// What the replay host itself writes on standard error when a run stops for want of keys.
inline constexpr std::string_view kScriptEndedLine = "replay: key script ended\n";

// Empty when the two graphics screens agree; otherwise how many pixels differ and the first one.
inline std::string PixelDifference(const machine::VideoMemory& actual,
                                   const machine::VideoMemory& expected) {
  int differing = 0;
  std::string first;
  for (int y = 0; y < machine::kGraphicsHeight; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      if (actual.pixel(x, y) == expected.pixel(x, y)) continue;
      if (differing++ == 0) {
        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): colour " +
                std::to_string(actual.pixel(x, y)) + " where " +
                std::to_string(expected.pixel(x, y)) + " was expected";
      }
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ, " + first;
}

// The characters of one text-screen row, trailing blanks dropped.
inline std::string TextRow(const machine::VideoMemory& video, int row) {
  std::string text;
  for (int column = 0; column < machine::kTextColumns; ++column) {
    text += static_cast<char>(video.cell(row, column).character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

inline bool SameTextScreen(const machine::VideoMemory& a, const machine::VideoMemory& b) {
  return a.mode == b.mode && a.cells == b.cells && a.cursor.row == b.cursor.row &&
         a.cursor.column == b.cursor.column;
}

}  // namespace glimtok::screens_test
