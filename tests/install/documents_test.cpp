// The options and settings that the code knows, as the documents tell them: every
// option of each program's --help (made from the table that reads them) in its
// manual page and in the README or docs/, and every settings key likewise. An
// option or a setting added to the code and not to the documents fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/sdl/settings.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::installtest {
namespace {

namespace fs = std::filesystem;
using testing::RunCommand;

const fs::path kSource = GLIMTOK_SOURCE_DIR;

// The options that --help lists, one a line from two spaces in.
std::vector<std::string> options_of(const std::string& usage) {
  static const std::regex kOptionLine("^  (--[a-z][a-z-]*)");
  std::vector<std::string> names;
  for (const std::string& line : testing::LinesOf(usage)) {
    if (std::smatch found; std::regex_search(line, found, kOptionLine)) names.push_back(found[1]);
  }
  return names;
}

// A manual page's section as plain text: its escaped hyphens as hyphens.
std::string section_of(const fs::path& page, const std::string& heading) {
  std::string text = testing::ReadFile(page);
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  const auto start = text.find("\n.SH " + heading + "\n");
  if (start == std::string::npos) return "";
  const auto end = text.find("\n.SH ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// What a player or developer reads: the README and every page under docs/.
std::string documents() {
  std::string text = testing::ReadFile(kSource / "README.md");
  if (fs::is_directory(kSource / "docs")) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "docs")) {
      if (entry.path().extension() == ".md") text += testing::ReadFile(entry.path());
    }
  }
  return text;
}

struct Program {
  const char* name;
  const char* binary;
};
void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

class Documented : public ::testing::TestWithParam<Program> {};

TEST_P(Documented, EveryOptionOfItsHelpIsInItsManualPageAndTheDocuments) {
  const auto help = RunCommand({{GetParam().binary, "--help"}});
  ASSERT_EQ(help.exit_code, 0) << help.standard_error;
  const std::vector<std::string> options = options_of(help.standard_output);
  ASSERT_GE(options.size(), 5u) << help.standard_output;
  const std::string page =
      section_of(kSource / "packaging" / (std::string(GetParam().name) + ".6"), "OPTIONS");
  ASSERT_FALSE(page.empty());
  const std::string docs = documents();
  for (const std::string& option : options) {
    // As a manual page names it: in bold, on its entry's first line.
    const std::regex entry("\n\\.B[IR]? ([^\n]*[ \"])?" + option + "[\" \n]");
    EXPECT_TRUE(std::regex_search(page, entry))
        << option << " is not in the OPTIONS of " << GetParam().name << "(6)";
    // As a code span, or in a synopsis.
    const std::regex listed("[`\\[ |]" + option + "[` =|\\]]");
    EXPECT_TRUE(std::regex_search(docs, listed))
        << option << " is in no option list of the README or docs/";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Documented,
                         ::testing::Values(Program{"glimtok", GLIMTOK_PROGRAM},
                                           Program{"glimtok-replay", GLIMTOK_REPLAY_BINARY}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::erase(name, '-');
                           return name;
                         });

TEST(Documented, EverySettingIsInTheManualPageAndTheDocuments) {
  const std::string page = section_of(kSource / "packaging/glimtok.6", "SETTINGS");
  ASSERT_FALSE(page.empty());
  const std::string docs = documents();
  const auto names = sdl::setting_names();
  ASSERT_GE(names.size(), 5u);
  for (const std::string_view name : names) {
    const std::string key(name);
    EXPECT_TRUE(std::regex_search(page, std::regex("\n\\.B[IR]? \"?" + key + "[\" ]")))
        << key << " is not in the SETTINGS of glimtok(6)";
    EXPECT_TRUE(std::regex_search(docs, std::regex("(`|\n +)" + key + "( = |`)")))
        << key << " is in no settings list of the README or docs/";
  }
}

// The README's picture is the replay tool's own of a match under way, so it cannot
// show another game than the one built.
TEST(Documented, TheReadmesPictureIsTheReplaysOfAMatch) {
  const testing::ScratchFolder out("glimtok-docs");
  const auto run = RunCommand({{GLIMTOK_REPLAY_BINARY, "--out", out.path().string(), "1dbk"}});
  ASSERT_EQ(run.exit_code, 3) << run.standard_error;
  EXPECT_EQ(testing::ReadFile(out.path() / "final.png"),
            testing::ReadFile(kSource / "docs/match.png"))
      << "docs/match.png is not what glimtok-replay --out DIR 1dbk draws: copy its final.png";
  EXPECT_NE(testing::ReadFile(kSource / "README.md").find("<img src=\"docs/match.png\""),
            std::string::npos);
}

// The sentences of a text, its markup and line breaks aside; a paragraph, a list
// item or a table row ends one too.
std::set<std::string> sentences_of(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\n\s*\n|\n\s*[-|] )"), ". ");
  text = std::regex_replace(text, std::regex(R"([`*|#>\[\]()])"), " ");
  text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
  std::set<std::string> found;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(". ", start);
    if (end == std::string::npos) end = text.size();
    std::string sentence = text.substr(start, end - start);
    sentence.erase(0, sentence.find_first_not_of(' '));
    // Short ones (a heading, "See below") may well recur.
    if (sentence.size() >= 40) found.insert(sentence);
    start = end + 2;
  }
  return found;
}

// The README speaks to players and docs/ to developers: nothing is said in both, so
// that neither goes stale beside the other.
TEST(Documented, NoSentenceIsBothInTheReadmeAndInDocs) {
  const auto readme = sentences_of(testing::ReadFile(kSource / "README.md"));
  ASSERT_GE(readme.size(), 10u);
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "docs")) {
    if (entry.path().extension() != ".md") continue;
    for (const std::string& sentence : sentences_of(testing::ReadFile(entry.path()))) {
      EXPECT_FALSE(readme.contains(sentence))
          << "both in README.md and in " << entry.path().filename() << ": " << sentence;
    }
  }
}

}  // namespace
}  // namespace glimtok::installtest
