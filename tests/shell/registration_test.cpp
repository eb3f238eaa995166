// Start-up that cannot go on: a refused font or driver, or graphics that fail to open.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "title_screen.h"

namespace glimtok::shelltest {
namespace {

// One start-up with a font, a driver or both refused. An empty name means that nothing of that
// kind is refused; report is the exact text expected on standard error.
struct RefusalCase {
  std::string_view font;
  std::string_view driver;
  std::string_view report;
};

// GoogleTest finds this through the parameter's type and uses it to describe a failing case by its
// two names.
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << "font " << ::testing::PrintToString(c.font) << ", driver "
       << ::testing::PrintToString(c.driver);
}

class RefusedImageTest : public ::testing::TestWithParam<RefusalCase> {};

// The run must end before the "x" is read: there is no snapshot, and the screen is still in text
// mode, which shows that graphics had not been opened.
TEST_P(RefusedImageTest, ReportsTheImageAndEndsWithOneBeforeGraphicsOpen) {
  replay::ReplayOptions options;
  // An empty name leaves the option as it was, so a case can refuse just a font or just a driver.
  if (!GetParam().font.empty()) options.refuse_font = std::string(GetParam().font);
  if (!GetParam().driver.empty()) options.refuse_driver = std::string(GetParam().driver);
  const replay::ReplayResult result = RunScript("x", options);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.standard_error, GetParam().report);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_TRUE(result.snapshots.empty());
  EXPECT_EQ(result.final_screen.video.mode, machine::VideoMode::Text80x25);
}

// A font's report has the word "font" after the name and a driver's does not. Each report starts
// with a line break, which is part of the comparison.
INSTANTIATE_TEST_SUITE_P(
    Images, RefusedImageTest,
    ::testing::Values(RefusalCase{"Gothic", "", "\nGothic font : Invalid font file ()\n"},
                      RefusalCase{"SansSerif", "", "\nSansSerif font : Invalid font file ()\n"},
                      RefusalCase{"Small", "", "\nSmall font : Invalid font file ()\n"},
                      RefusalCase{"Triplex", "", "\nTriplex font : Invalid font file ()\n"},
                      RefusalCase{"", "AT&T", "\nAT&T : Invalid device driver file ()\n"},
                      RefusalCase{"", "CGA", "\nCGA : Invalid device driver file ()\n"},
                      RefusalCase{"", "EGA-VGA", "\nEGA-VGA : Invalid device driver file ()\n"},
                      RefusalCase{"", "Hercules", "\nHercules : Invalid device driver file ()\n"},
                      RefusalCase{"", "PC-3270", "\nPC-3270 : Invalid device driver file ()\n"},
                      // Fonts are registered first, so a refused font ends it before drivers.
                      RefusalCase{"Small", "CGA", "\nSmall font : Invalid font file ()\n"}));

// Here no image is refused, so the failure shows up later, at the first drawing, and with the
// graphics library's own message. The title menu is still not reached, hence no snapshots.
TEST(NoGraphicsTest, TheFirstDrawingReportsItAndEndsWithOne) {
  replay::ReplayOptions options;
  options.no_graphics = true;
  const replay::ReplayResult result = RunScript("x", options);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.standard_error, "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(result.standard_output, "");
  EXPECT_TRUE(result.snapshots.empty());
}

// A name must be spelled as in the reports above: "Bold" is none of the fonts, and "ATT" lacks the
// ampersand of "AT&T". A misspelt name throws, so a test cannot pass by refusing nothing.
TEST(RefusedImageNameTest, OnlyReportNamesAreTaken) {
  // Both pairs deduce to pointers to char, which lets them share one list; *font and *driver are
  // zero for the empty string.
  for (auto [font, driver] : {std::pair{"Bold", ""}, std::pair{"", "ATT"}}) {
    replay::ReplayOptions options;
    if (*font) options.refuse_font = font;
    if (*driver) options.refuse_driver = driver;
    EXPECT_THROW(replay::run_replay(options), std::invalid_argument) << font << driver;
  }
}

}  // namespace
}  // namespace glimtok::shelltest
