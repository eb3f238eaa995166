// The size the window opens with, from the room in the work area and the one asked for.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/sdl/window.h"

namespace glimtok::sdl {
namespace {

struct SizeCase {
  std::string name;
  std::optional<WindowSize> asked;
  int desktop_width;
  int desktop_height;
  WindowSize opened;
};

void PrintTo(const SizeCase& size, std::ostream* out) {
  *out << size.name;
}

class OpenedSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OpenedSize, IsTheOneAskedForWithinTheDesktopOrTheDefault) {
  const SizeCase& size = GetParam();
  EXPECT_EQ(window_size_on(size.asked, size.desktop_width, size.desktop_height), size.opened);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenedSize,
    ::testing::Values(
        // Three quarters of 1920x1080 is 1440x810: three times 320x240.
        SizeCase{"DefaultOnFullHd", std::nullopt, 1920, 1080, {960, 720}},
        SizeCase{"DefaultOn4K", std::nullopt, 3840, 2160, {1920, 1440}},
        SizeCase{"DefaultOnATinyScreen", std::nullopt, 400, 300, {320, 240}},
        SizeCase{"DefaultOnAnUnknownDesktop", std::nullopt, 0, 0, {320, 240}},
        SizeCase{"Asked", WindowSize{1000, 750}, 1920, 1080, {1000, 750}},
        // Within the room, at 4:3 all the same.
        SizeCase{"AskedTooWide", WindowSize{5120, 3840}, 1920, 1080, {1440, 1080}},
        SizeCase{"AskedHuge", WindowSize{16384, 16384}, 1920, 1080, {1440, 1080}},
        // --scale 5 and 16 on a full-HD screen with a panel of 32 and a frame of 30.
        SizeCase{
            "ScaleFiveBesideAPanelAndAFrame", WindowSize{1600, 1200}, 1916, 1018, {1356, 1017}},
        SizeCase{"ScaleSixteenOn1366x768", WindowSize{5120, 3840}, 1362, 706, {940, 705}},
        SizeCase{"ScaleSixteenOn4K", WindowSize{5120, 3840}, 3836, 2098, {2796, 2097}},
        // A size kept at other proportions, on a smaller screen.
        SizeCase{"KeptAtOtherProportions", WindowSize{1600, 900}, 1916, 1018, {1200, 900}},
        SizeCase{"KeptWiderThanTheRoom", WindowSize{1700, 900}, 1362, 706, {940, 705}},
        SizeCase{"AskedTooSmall", WindowSize{100, 50}, 1920, 1080, {320, 240}},
        SizeCase{"AskedOnAnUnknownDesktop", WindowSize{5120, 3840}, 0, 0, {5120, 3840}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace glimtok::sdl
