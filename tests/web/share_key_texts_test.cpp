// The page's share.js writes a recording's keys as key scripts name them, from a
// list of its own (so that the page's download carries no key names): the list
// must be what the replay tool's key scripts read and write, for every key.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/keys/key_script.h"

namespace glimtok::web {
namespace {

// The list's entries, "hhhh TEXT", as JavaScript strings between its brackets.
std::map<std::uint32_t, std::string> share_js_key_texts() {
  std::ifstream file(GLIMTOK_SHARE_JS);
  std::stringstream whole;
  whole << file.rdbuf();
  const std::string text = whole.str();
  const auto start = text.find("const kKeyTexts = [");
  const auto end = text.find("];", start);
  EXPECT_NE(start, std::string::npos) << "no kKeyTexts in " << GLIMTOK_SHARE_JS;
  std::map<std::uint32_t, std::string> entries;
  if (start == std::string::npos || end == std::string::npos) return entries;
  for (auto at = text.find('"', start); at < end; at = text.find('"', at + 1)) {
    std::string entry;
    for (++at; text[at] != '"'; ++at) {
      if (text[at] == '\\') ++at;
      entry += text[at];
    }
    const auto code = static_cast<std::uint32_t>(std::stoul(entry.substr(0, 4), nullptr, 16));
    EXPECT_TRUE(entries.emplace(code, entry.substr(5)).second) << "twice: " << entry;
  }
  return entries;
}

std::vector<std::string> every_key_text() {
  std::vector<std::string> texts;
  for (int c = 32; c < 127; ++c) texts.push_back(c == '{' ? "{{" : std::string(1, char(c)));
  for (const char* prefix : {"", "Shift+", "Ctrl+", "Alt+"}) {
    for (const char* name :
         {"Enter", "Esc", "Tab",  "Backspace", "Space", "Up",  "Down", "Left", "Right",
          "Home",  "End", "PgUp", "PgDn",      "Ins",   "Del", "F1",   "F2",   "F3",
          "F4",    "F5",  "F6",   "F7",        "F8",    "F9",  "F10",  "F11",  "F12"}) {
      texts.push_back(std::string("{") + prefix + name + "}");
    }
  }
  for (char c = 'A'; c <= 'Z'; ++c) texts.push_back(std::string("{Alt+") + c + "}");
  for (char c = '0'; c <= '9'; ++c) texts.push_back(std::string("{Alt+") + c + "}");
  for (char c = 'A'; c <= 'Z'; ++c) texts.push_back(std::string("{Ctrl+") + c + "}");
  return texts;
}

TEST(ShareKeyTextsTest, NameEveryKeyAsKeyScriptsDo) {
  const auto listed = share_js_key_texts();
  std::map<std::uint32_t, std::string> expected;
  for (const std::string& text : every_key_text()) {
    auto parsed = host::parse_key_script(text);
    if (std::holds_alternative<host::ScriptError>(parsed)) continue;  // a name some key lacks
    const auto& keys = std::get<std::vector<host::ScriptKey>>(parsed);
    ASSERT_EQ(keys.size(), 1u) << text;
    const auto written = host::script_text(keys[0]);
    ASSERT_TRUE(written.has_value()) << text;
    expected[static_cast<std::uint32_t>(keys[0].key.scan_code << 8 | keys[0].key.character)] =
        *written;
  }
  ASSERT_GT(expected.size(), 200u);
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace glimtok::web
