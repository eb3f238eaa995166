#pragma once
// Screens compared pixel for pixel or cell for cell, with failures that say where.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/video.h"

namespace glimtok::testing {

using Pixels = decltype(machine::VideoMemory::pixels);

// The places (x, y) where two pictures differ, row by row.
std::vector<std::pair<int, int>> DifferingPixels(const Pixels& a, const Pixels& b);

// Every pixel alike; otherwise how many differ, and the first of them.
::testing::AssertionResult SamePixels(const Pixels& actual, const Pixels& expected);

// The same mode, and in it the same pixels (graphics) or the same cells and cursor (text).
::testing::AssertionResult SameScreen(const machine::VideoMemory& actual,
                                      const machine::VideoMemory& expected);

// The characters of one text-screen row, trailing blanks dropped.
std::string TextRow(const machine::VideoMemory& video, int row);

}  // namespace glimtok::testing
