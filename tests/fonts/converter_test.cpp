// The font converter as the build runs it: what it writes, and how it refuses bad sources.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::fonts::testing {
namespace {

namespace fs = std::filesystem;
using glimtok::testing::Finished;
using glimtok::testing::LinesOf;
using glimtok::testing::ReadFile;

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// converter can be started on it.
void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Replaces the first occurrence of what, which must be there.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  // A function that returns a value cannot use ASSERT, so a missing text is only recorded as a
  // failure. The guard below then keeps replace from throwing on npos, and the caller gets the
  // text unchanged.
  const auto at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// Sources as the build passes them; a case swaps one for a file of its own.
struct Sources {
  std::string gothic = GLIMTOK_GOTHIC_JHF;
  std::string sans_serif = GLIMTOK_SANS_SERIF_JHF;
  std::string small = GLIMTOK_SMALL_STROKES;
  std::string triplex = GLIMTOK_TRIPLEX_JHF;
};

class FontConverter : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir); }

  fs::path file(const std::string& name, const std::string& text) {
    write_text(dir / name, text);
    return dir / name;
  }

  // Runs the converter with the output path first and then each source as Name=path. Tests pass {}
  // to use the build's own sources throughout.
  Finished convert(const Sources& sources, const fs::path& out) {
    return glimtok::testing::RunCommand(
        {{GLIMTOK_FONTCONV, out.string(), "Gothic=" + sources.gothic,
          "SansSerif=" + sources.sans_serif, "Small=" + sources.small,
          "Triplex=" + sources.triplex}});
  }

  glimtok::testing::ScratchFolder folder{"fontconv"};
  // Refers into folder, which must stay declared above it because members are initialised in
  // declaration order.
  const fs::path& dir = folder.path();
};

// The build compiles exactly this output into the program.
TEST_F(FontConverter, WritesTheFourImagesTheProgramCarries) {
  const Finished run = convert({}, dir / "fonts.cpp");
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  const std::string source = ReadFile(dir / "fonts.cpp");
  // Comparing whole files also catches a converter whose output changes from one run to the next.
  EXPECT_EQ(source, ReadFile(GLIMTOK_FONT_IMAGES_CPP));
  for (const char* symbol : {"kGothicFont", "kSansSerifFont", "kSmallFont", "kTriplexFont"}) {
    EXPECT_NE(source.find(std::string("const std::span<const std::uint8_t> ") + symbol + "{"),
              std::string::npos)
        << symbol;
  }
}

// Hershey files in their first distribution wrap long glyphs onto further lines.
TEST_F(FontConverter, ReadsGlyphsWrappedOverSeveralLines) {
  constexpr std::size_t kWrapColumn = 72;
  std::string wrapped;
  int long_lines = 0;
  for (const std::string& line : LinesOf(ReadFile(GLIMTOK_TRIPLEX_JHF))) {
    // Adds one for each line the loop below really splits. The assertion after the loop uses the
    // count, so the test cannot pass on a source with hardly anything to wrap.
    long_lines += line.size() > kWrapColumn;
    // A line of 150 characters becomes pieces of 72, 72 and 6. An empty line adds nothing, since
    // the loop never enters its body.
    for (std::size_t at = 0; at < line.size(); at += kWrapColumn) {
      wrapped += line.substr(at, kWrapColumn) + "\n";
    }
  }
  ASSERT_GT(long_lines, 10);
  Sources sources;
  sources.triplex = file("wrapped.jhf", wrapped).string();

  // The unwrapped sources are converted here as well, so the two outputs can differ only through
  // the wrapping.
  ASSERT_EQ(convert({}, dir / "plain.cpp").exit_code, 0);
  const Finished run = convert(sources, dir / "wrapped.cpp");
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(ReadFile(dir / "wrapped.cpp"), ReadFile(dir / "plain.cpp"));
}

TEST_F(FontConverter, RefusesBadSourcesAndWritesNothing) {
  const std::string small = ReadFile(GLIMTOK_SMALL_STROKES);
  const std::string triplex = ReadFile(GLIMTOK_TRIPLEX_JHF);
  struct Case {
    std::string name;
    // Points one source at a damaged or absent file and leaves the other three as the build passes
    // them. The functions capture the texts above by reference, which works because they are
    // called before the test returns.
    std::function<void(Sources&)> damage;
    std::string message;
  };
  const Case cases[] = {
      {"a coordinate beyond a byte",
       [&](Sources& s) { s.small = file("big.strokes", "glyph space 4\n200,0\n").string(); },
       "coordinate 200 does not fit a signed byte"},
      {"a missing glyph",
       [&](Sources& s) { s.small = file("short.strokes", "glyph space 4\n").string(); },
       "no glyph for '!'"},
      {"a capital too tall",
       [&](Sources& s) {
         // The added point has y = 7, one unit above the capital height of 6 that the Small font
         // must keep.
         s.small =
             file("tall.strokes", replaced(small, "glyph A 6\n", "glyph A 6\n2,7\n")).string();
       },
       "Small 'A': capital reaches 7, not 6"},
      {"a descender too short",
       [&](Sources& s) {
         // Lifts the lowest point of q from -2 to -1. The expected message shows that no other
         // point of the glyph still reaches -2.
         s.small = file("shallow.strokes", replaced(small, "glyph q 6\n4,-2", "glyph q 6\n4,-1"))
                       .string();
       },
       "Small 'q': descender reaches -1, not -2"},
      {"a glyph reaching below the descenders",
       [&](Sources& s) {
         // The added point has y = -3, one unit past the Small font's descender depth of 2.
         s.small =
             file("deep.strokes", replaced(small, "glyph , 3\n", "glyph , 3\n1,-3\n")).string();
       },
       "Small ',': reaches below the descender depth"},
      {"a malformed point",
       [&](Sources& s) { s.small = file("typo.strokes", "glyph space 4\n1;2\n").string(); },
       "line 2: expected a point x,y, found '1;2'"},
      {"a second glyph for a character",
       [&](Sources& s) {
         // The whole valid source stays in front, so its own A has already been read when this one
         // arrives.
         s.small = file("twice.strokes", small + "\nglyph A 6\n0,0 0,6\n").string();
       },
       "second glyph for this character"},
      {"a Hershey glyph cut short",
       [&](Sources& s) {
         const auto second_line_end = triplex.find('\n', triplex.find('\n') + 1);
         std::string cut = triplex;
         cut.erase(second_line_end - 4, 4);
         s.triplex = file("cut.jhf", cut).string();
       },
       "line 2: glyph has 32 vertices, its count says 34"},
      {"a missing Hershey file", [&](Sources& s) { s.gothic = (dir / "absent.jhf").string(); },
       "cannot read"},
  };
  for (const Case& c : cases) {
    Sources sources;
    c.damage(sources);
    // Every case uses this same path and nothing clears it in between, so a file left by one case
    // would fail the absence check of later ones too.
    const fs::path out = dir / "fonts.cpp";
    const Finished run = convert(sources, out);
    EXPECT_EQ(run.exit_code, 1) << c.name;
    EXPECT_EQ(run.standard_output, "") << c.name;
    // Only a part of the message is searched for, which leaves room for a file name or other text
    // around it.
    EXPECT_NE(run.standard_error.find(c.message), std::string::npos)
        << c.name << ": " << run.standard_error;
    EXPECT_FALSE(fs::exists(out)) << c.name;
  }
}

}  // namespace
}  // namespace glimtok::fonts::testing
