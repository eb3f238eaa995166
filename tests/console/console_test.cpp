/*
 * Drives the console against a recording host. A test puts keys, flags or failures into the host,
 * calls the console, and then compares the video memory, the speaker and the text that reached the
 * output and error streams. The console ends a program by throwing ProgramExit, which run turns
 * into a number that a test can compare. Ctrl+Break, failed writes and the place in an error
 * message are tested over tables of cases.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "support/recording_host.h"
#include "support/screen_compare.h"

namespace glimtok::console {
namespace {

using machine::BiosKey;
using machine::Stream;

class ConsoleTest : public ::testing::Test {
 protected:
  // Runs a piece of program and gives its exit code, or -2 when it returned.
  template <typename Body>
  int run(Body&& body) {
    try {
      body();
    } catch (const ProgramExit& exit) {
      // No other exception is caught here, so a different one goes on to GoogleTest and fails the
      // test.
      return exit.exit_code;
    }
    // This differs from the codes 0, 1, 101 and 255 that the tests expect, so a plain return
    // cannot pass for an exit.
    return -2;
  }

  std::string row_text(int row) const { return testing::TextRow(host.machine.video, row); }

  // Declared before the console, which is built from host.machine; members are constructed in this
  // order.
  testing::RecordingHost host;
  Console console{host.machine};
};

TEST_F(ConsoleTest, ReadsCharactersAndGivesExtendedKeysInTwoReads) {
  // The middle key has character 0, so it takes two reads, first the 0 and then its scan code
  // 0x48. Three keys thus need four reads.
  host.keys = {{'a', 0x1E}, {0, 0x48}, {'B', 0x30}};
  EXPECT_EQ(console.read_key(), 'a');
  EXPECT_EQ(console.read_key(), 0);
  EXPECT_EQ(console.read_key(), 0x48);
  EXPECT_EQ(console.read_key(), 'B');
  EXPECT_EQ(host.key_reads, 4);
}

TEST_F(ConsoleTest, KeysTypedAheadWaitInTheBufferAndTheSixteenthIsDropped) {
  for (int i = 0; i < 16; ++i) {
    host.machine.keyboard.push({static_cast<std::uint8_t>('a' + i), 0});
  }
  std::string read;
  // The letters a to p were pushed, but p found the buffer full at fifteen. The endless loop ends
  // when the host has no key left to give.
  EXPECT_EQ(run([&] {
              for (;;) read += static_cast<char>(console.read_key());
            }),
            testing::RecordingHost::kNoMoreKeys);
  EXPECT_EQ(read, "abcdefghijklmno");
}

TEST_F(ConsoleTest, ColourAndBackgroundFormOneAttribute) {
  console.text_background(0);
  console.text_color(12);
  // The colour fills the low four bits and the background the bits above: 0 and 12 give 0x0C, then
  // 1 and 12 give 0x1C.
  EXPECT_EQ(console.attribute(), 0x0C);
  console.text_background(1);
  EXPECT_EQ(console.attribute(), 0x1C);
  console.text_color(10);
  EXPECT_EQ(console.attribute(), 0x1A);
  console.text_background(9);  // backgrounds are 0 to 7
  EXPECT_EQ(console.attribute(), 0x1A);
}

TEST_F(ConsoleTest, ClearingFillsTheScreenWithBlanksInTheCurrentColoursAndHomesTheCursor) {
  console.write("junk");
  console.text_background(1);
  console.text_color(14);
  console.clear_screen();
  for (const auto& cell : host.machine.video.cells) {
    ASSERT_EQ(cell, (machine::TextCell{' ', 0x1E}));
  }
  EXPECT_EQ(host.machine.video.cursor.row, 0);
  EXPECT_EQ(host.machine.video.cursor.column, 0);
  EXPECT_EQ(host.output, "junk");  // the user's terminal is not cleared
}

TEST_F(ConsoleTest, LinesGoToTheScreenInTheirColoursAndToStandardOutput) {
  console.text_color(12);
  console.write("Thanks");
  console.write_line();
  console.text_color(10);
  console.write("Bye");
  console.write_line();
  EXPECT_EQ(host.output, "Thanks\nBye\n");
  EXPECT_EQ(row_text(0), "Thanks");
  EXPECT_EQ(row_text(1), "Bye");
  EXPECT_EQ(host.machine.video.cell(0, 0).attribute, 0x0C);
  // Column 2 of row 1 is the e of "Bye", written after the change to colour 10; row 0 keeps the
  // colour it was written in.
  EXPECT_EQ(host.machine.video.cell(1, 2).attribute, 0x0A);
  EXPECT_EQ(host.machine.video.cursor.row, 2);
  EXPECT_EQ(host.machine.video.cursor.column, 0);
}

TEST_F(ConsoleTest, WritingWrapsAtColumn80AndScrollsPastRow25) {
  console.write(std::string(85, 'w'));
  EXPECT_EQ(row_text(0), std::string(80, 'w'));
  EXPECT_EQ(row_text(1), "wwwww");
  for (int line = 0; line < 24; ++line) {
    console.write_line();
    console.write("line " + std::to_string(line));
  }
  // 26 rows were written: the first scrolled off, the last is on row 25.
  EXPECT_EQ(row_text(0), "wwwww");
  EXPECT_EQ(row_text(24), "line 23");
  EXPECT_EQ(host.machine.video.cursor.row, 24);
  // A line end on the last row scrolls at once and leaves a blank row below, instead of waiting
  // for the next character.
  console.write_line();
  EXPECT_EQ(row_text(23), "line 23");
  EXPECT_EQ(row_text(24), "");
}

TEST_F(ConsoleTest, TerminalOutputCarriesTheColours) {
  struct TerminalHost : testing::RecordingHost {
    bool output_is_terminal() const override { return true; }
  } terminal;
  Console colour_console(terminal.machine);
  colour_console.text_color(12);
  colour_console.write("Hi");
  // Colour 12 becomes code 91, bright red, and background 0 becomes 40. The reset at the end keeps
  // the colours from running on in the user's terminal.
  EXPECT_EQ(terminal.output, "\x1b[91;40mHi\x1b[0m");
}

TEST_F(ConsoleTest, SpeakerTonesStopsAndDelays) {
  console.sound(50);
  console.delay(50);
  // The timer divides 1193180 Hz by a 16-bit number; 18 Hz would need about 66288, which is more
  // than 65535.
  console.sound(18);  // too low for the timer: the 50 Hz tone goes on
  EXPECT_EQ(host.machine.speaker.frequency_hz, 50u);
  console.sound(900);
  console.no_sound();
  EXPECT_EQ(host.speaker, (std::vector<std::string>{"tone 50", "delay 50", "tone 900", "stop"}));
  EXPECT_FALSE(host.machine.speaker.sounding());
}

// Ctrl+Break empties the buffer, writes "^C" and ends the program with 255 at the
// next key read or text write, whenever it was pressed.
struct CtrlBreakCase {
  // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
  // no spaces.
  std::string name;
  std::vector<BiosKey> typed_ahead;  // in the buffer when Ctrl+Break comes
  bool while_waiting;                // pressed while the program waits for a key
  std::string written_before;
  std::function<void(Console&)> next;  // where it takes effect
};

// GoogleTest finds this function through the argument's type and prints the name in its messages
// instead of the object's raw bytes.
void PrintTo(const CtrlBreakCase& c, std::ostream* out) {
  *out << c.name;
}

class CtrlBreak : public ConsoleTest, public ::testing::WithParamInterface<CtrlBreakCase> {};

TEST_P(CtrlBreak, EmptiesTheBufferWritesCaretCAndEndsWith255) {
  const CtrlBreakCase& c = GetParam();
  for (const BiosKey& key : c.typed_ahead) host.machine.keyboard.push(key);
  console.write(c.written_before);
  // A break during the wait has to come from the host while read_key is running; in the other
  // cases the flag is already set when the call begins.
  if (c.while_waiting) {
    host.break_while_waiting = true;
  } else {
    host.machine.ctrl_break = true;
  }
  EXPECT_EQ(run([&] { c.next(console); }), 255);
  EXPECT_EQ(host.error, "^C\n");
  // For the write case this shows that "after" was not written: the break takes the place of the
  // write.
  EXPECT_EQ(host.output, c.written_before);
  EXPECT_TRUE(host.machine.keyboard.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CtrlBreak,
    ::testing::Values(
        CtrlBreakCase{"AtTheNextKeyRead",
                      {{'1', 0x02}, {'2', 0x03}},
                      false,
                      "",
                      [](Console& console) { console.read_key(); }},
        CtrlBreakCase{"AtTheNextTextWriteInsteadOfTheWrite",
                      {},
                      false,
                      "before",
                      [](Console& console) { console.write("after"); }},
        CtrlBreakCase{
            "WhileWaitingForAKey", {}, true, "", [](Console& console) { console.read_key(); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConsoleTest, CtrlBreakThatTheTerminalEchoedWritesOnlyTheLineEnd) {
  host.machine.ctrl_break_echoed = true;
  host.machine.ctrl_break = true;
  EXPECT_EQ(run([&] { console.read_key(); }), 255);
  // The terminal shows "^C" already, so the error stream gets the line end alone, while the
  // machine's own screen still receives the "^C".
  EXPECT_EQ(host.error, "\n");
  EXPECT_EQ(row_text(0), "^C");
  // The mark is used up with its break, so a later break without an echo would still write "^C".
  EXPECT_FALSE(host.machine.ctrl_break_echoed);
}

struct FailedWriteCase {
  std::string name;
  std::function<void(Console&)> write;
};

void PrintTo(const FailedWriteCase& c, std::ostream* out) {
  *out << c.name;
}

class FailedWrite : public ConsoleTest, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, EndsWithTheRunTimeError101) {
  host.fail_output = true;
  EXPECT_EQ(run([&] { GetParam().write(console); }), 101);
  // Just the form of the place is matched here, two groups of four hexadecimal digits; ErrorPlace
  // checks exact values.
  EXPECT_TRUE(
      std::regex_match(host.error, std::regex("Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
      << host.error;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FailedWrite,
    ::testing::Values(FailedWriteCase{"Text", [](Console& console) { console.write("Thanks"); }},
                      FailedWriteCase{"LineEnd", [](Console& console) { console.write_line(); }}),
    [](const auto& info) { return info.param.name; });

// The place's first group is a 16-bit FNV-1a of the file's name folded in two (its halves
// exclusive-ored), the second the line; both in hexadecimal. The tags were worked out
// apart from the program: FNV-1a of "farewell.cpp" is 11661C76, of "a" E40C292C.
struct ErrorPlaceCase {
  const char* file;
  std::uint32_t line;
  std::string place;
};

void PrintTo(const ErrorPlaceCase& c, std::ostream* out) {
  *out << c.file << ":" << c.line;
}

class ErrorPlace : public ConsoleTest, public ::testing::WithParamInterface<ErrorPlaceCase> {};

TEST_P(ErrorPlace, IsTheTagOfTheFilesNameAndTheLineInHex) {
  // The place appears in the message for a failed write, so the write is made to fail in order to
  // read it.
  host.fail_output = true;
  const StatementPlace place{GetParam().file, GetParam().line};
  EXPECT_EQ(run([&] { console.write("x", Stream::Output, place); }), 101);
  EXPECT_EQ(host.error, "Runtime error 101 at " + GetParam().place + ".\n");
}

INSTANTIATE_TEST_SUITE_P(
    KnownAnswers, ErrorPlace,
    ::testing::Values(ErrorPlaceCase{"farewell.cpp", 42, "0D10:002A"},
                      // The folders do not count, so a place is the same wherever it was built.
                      ErrorPlaceCase{"/home/someone/glimtok/src/program/shell/farewell.cpp", 42,
                                     "0D10:002A"},
                      ErrorPlaceCase{"a", 0x1234, "CD20:1234"}));

TEST_F(ConsoleTest, WritesToTheErrorStreamAreNotChecked) {
  host.fail_output = true;
  // The failure stays switched on, yet both calls return, hence -2. Run-time error reports go to
  // this stream too, so a check here could set off another report.
  EXPECT_EQ(run([&] {
              console.write("report", Stream::Error);
              console.write_line(Stream::Error);
            }),
            -2);
  EXPECT_EQ(host.error, "report\n");
}

TEST_F(ConsoleTest, HaltEndsWithItsExitCode) {
  // Exit code 0 also arrives as an exception, so run gives 0 and not -2.
  EXPECT_EQ(run([&] { console.halt(0); }), 0);
  EXPECT_EQ(run([&] { console.halt(1); }), 1);
}

}  // namespace
}  // namespace glimtok::console
