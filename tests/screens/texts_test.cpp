// The texts of the two screens keep to the lengths and shapes that their places allow.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "screens/credits.h"
#include "screens/poem.h"

namespace glimtok {
namespace {

struct TextRule {
  std::string_view what;
  std::vector<std::string_view> texts;
  std::size_t count;
  std::size_t min_length;
  std::size_t max_length;
  std::string_view prefix;                 // every text begins with it
  bool (*rest_ok)(std::string_view rest);  // what follows the prefix
};

bool StartsWithNonBlank(std::string_view rest) {
  return !rest.empty() && rest.front() != ' ';
}
bool CommaSeparatedList(std::string_view rest) {
  return StartsWithNonBlank(rest) && rest.find(", ") != std::string_view::npos;
}
bool LowerCaseName(std::string_view rest) {
  return !rest.empty() && std::islower(static_cast<unsigned char>(rest.front())) &&
         std::all_of(rest.begin(), rest.end(), [](unsigned char c) {
           return std::islower(c) || c == ' ' || c == '-' || c == '\'';
         });
}
bool NamesBothKeys(std::string_view rest) {
  return rest.find("<P>") != std::string_view::npos && rest.find("<X>") != std::string_view::npos;
}

std::vector<std::string_view> ThanksTexts() {
  std::vector<std::string_view> texts;
  for (const CreditsLine& line : kThanks) texts.push_back(line.text);
  return texts;
}

TEST(ScreenTexts, KeepToTheirLengthsAndShapes) {
  const std::string attribution_prefix = std::string(42, ' ') + "---";
  const std::vector<TextRule> rules = {
      {"thanks", ThanksTexts(), 5, 34, 41, "   ", CommaSeparatedList},
      {"credits prompt", {kCreditsPrompt.text}, 1, 1, 80, "", NamesBothKeys},
      {"poem", {kPoemLines.begin(), kPoemLines.end()}, 16, 43, 65, "", StartsWithNonBlank},
      {"attribution", {kPoemAttribution}, 1, 46, 80, attribution_prefix, LowerCaseName},
  };
  for (const TextRule& rule : rules) {
    EXPECT_EQ(rule.texts.size(), rule.count) << rule.what;
    for (std::string_view text : rule.texts) {
      EXPECT_GE(text.size(), rule.min_length) << rule.what << ": " << text;
      EXPECT_LE(text.size(), rule.max_length) << rule.what << ": " << text;
      ASSERT_TRUE(text.starts_with(rule.prefix)) << rule.what << ": " << text;
      EXPECT_TRUE(rule.rest_ok(text.substr(rule.prefix.size()))) << rule.what << ": " << text;
      EXPECT_TRUE(
          std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 32 && c < 127; }))
          << rule.what << ": " << text;
    }
  }
}

}  // namespace
}  // namespace glimtok
