/*
 * Carries out the console calls on the machine: written text goes to the screen cells and then to
 * a host stream, keys come from the keyboard queue, and sound and delays pass to the host. Key
 * reads and writes first take a waiting Ctrl+Break, which ends the program by an exception, so
 * these calls may unwind instead of returning. Between calls the object keeps the current colours
 * and the second half of a key whose first half has been read.
 */
#include "console/console.h"

#include <array>
#include <string>

#include "bytes/digits.h"
#include "bytes/fnv1a.h"
#include "console/program_exit.h"

namespace glimtok::console {
namespace {

using machine::Stream;
using machine::TextCell;

// DOS colour numbers in terminal colour codes (foreground; background adds 10).
constexpr std::array<int, 16> kAnsiForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                 90, 94, 92, 96, 91, 95, 93, 97};

// The low four bits are the foreground and the next three the background; the top bit is ignored.
// 0x1E, yellow on blue, gives codes 93 and 44.
std::string ansi_colours(std::uint8_t attribute) {
  return "\x1b[" + std::to_string(kAnsiForeground[attribute & 0x0F]) + ";" +
         std::to_string(kAnsiForeground[(attribute >> 4) & 0x07] + 10) + "m";
}

}  // namespace

std::string runtime_error_place(const StatementPlace& where) {
  // The file's tag is a 16-bit FNV-1a of its name without the folders, so a
  // place stays the same wherever the tree was built.
  std::string_view file = where.file;
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  const std::uint32_t hash = bytes::fnv1a(file);
  return bytes::padded_digits((hash ^ (hash >> 16)) & 0xFFFF, 16, 4) + ":" +
         bytes::padded_digits(where.line & 0xFFFF, 16, 4);
}

std::uint8_t Console::read_key() {
  take_ctrl_break();
  // The second half of a key comes before the queue and without waiting, or the next key would
  // slip in between the 0 and its scan code.
  if (pending_scan_code_) {
    std::uint8_t scan = *pending_scan_code_;
    pending_scan_code_.reset();
    tell_key_read();
    return scan;
  }
  // Ctrl+Break may end the wait with no key queued, so it is looked for after each wait.
  while (machine_.keyboard.empty()) {
    machine_.host.wait_for_key();
    take_ctrl_break();
  }
  machine::BiosKey key = *machine_.keyboard.pop();
  // The scan code may itself be 0; the optional still tells that from having nothing pending.
  if (key.character == 0) pending_scan_code_ = key.scan_code;
  tell_key_read();
  return key.character;
}

// Runs once per byte handed out, so a key without a character is reported twice.
void Console::tell_key_read() {
  if (key_read_watcher_ != nullptr) key_read_watcher_->key_read();
  machine_.host.key_read();
}

void Console::clear_screen() {
  machine_.video.cells.fill(TextCell{' ', attribute_});
  machine_.video.cursor = {};
  machine_.video.touch();
}

// The screen gets the text before the stream does, so it shows there even when the stream fails.
// Only a failure on the output stream is a run-time error.
void Console::write(std::string_view text, Stream stream, StatementPlace where) {
  take_ctrl_break();
  put_on_screen(text);
  bool ok;
  // Colour codes go only to a terminal, so redirected output stays plain text.
  if (stream == Stream::Output && machine_.host.output_is_terminal()) {
    ok = emit(stream, ansi_colours(attribute_) + std::string(text) + "\x1b[0m");
  } else {
    ok = emit(stream, text);
  }
  if (!ok && stream == Stream::Output) runtime_error(kIoErrorDiskWrite, where);
}

void Console::write_line(Stream stream, StatementPlace where) {
  take_ctrl_break();
  // The screen needs the carriage return because line_feed leaves the column alone; the stream
  // gets a bare newline.
  put_on_screen("\r\n");
  if (!emit(stream, "\n") && stream == Stream::Output) runtime_error(kIoErrorDiskWrite, where);
}

void Console::sound(std::uint32_t frequency_hz) {
  // The timer's divisor 1193180 / hz does not fit 16 bits at 18 Hz or less.
  if (frequency_hz <= 18) return;
  machine_.speaker.frequency_hz = frequency_hz;
  machine_.host.speaker_changed();
}

void Console::no_sound() {
  machine_.speaker.frequency_hz = 0;
  machine_.host.speaker_changed();
}

void Console::delay(std::uint32_t delay_ms) {
  machine_.host.delay(delay_ms);
}

void Console::halt(int exit_code) {
  throw ProgramExit{exit_code};
}

// runtime_error reports through here, so raising an error for a failed write would lead back into
// itself.
void Console::write_failure_line(std::string_view text) {
  put_on_screen(text);
  put_on_screen("\r\n");
  emit(Stream::Error, std::string(text) + "\n");
}

void Console::take_ctrl_break() {
  // Reading and clearing the flag in one step makes one press end the program once, even if it is
  // set from another thread.
  if (!machine_.ctrl_break.exchange(false)) return;
  const bool echoed = machine_.ctrl_break_echoed.exchange(false);
  machine_.keyboard.clear();
  pending_scan_code_.reset();
  // The screen shows "^C" either way; standard error gets what the terminal has not shown.
  put_on_screen("^C\r\n");
  emit(Stream::Error, echoed ? "\n" : "^C\n");
  halt(machine::kEndedFromOutsideExitCode);
}

void Console::put_on_screen(std::string_view text) {
  auto& video = machine_.video;
  for (char c : text) {
    switch (c) {
      case '\r':
        video.cursor.column = 0;
        break;
      case '\n':
        line_feed();
        break;
      default:
        video.cell(video.cursor.row, video.cursor.column) =
            TextCell{static_cast<std::uint8_t>(c), attribute_};
        // The wrap comes as soon as the last column is filled, so a full line followed by
        // write_line leaves an empty row, and a character in the bottom right corner scrolls at
        // once.
        if (++video.cursor.column == machine::kTextColumns) {
          video.cursor.column = 0;
          line_feed();
        }
    }
  }
  video.touch();
}

void Console::line_feed() {
  auto& video = machine_.video;
  if (++video.cursor.row < machine::kTextRows) return;
  video.cursor.row = machine::kTextRows - 1;
  // Rows are copied from the top down, so that each is read before it is overwritten; the old top
  // row is lost.
  for (int row = 1; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      video.cell(row - 1, column) = video.cell(row, column);
    }
  }
  for (int column = 0; column < machine::kTextColumns; ++column) {
    video.cell(machine::kTextRows - 1, column) = TextCell{' ', attribute_};
  }
}

bool Console::emit(Stream stream, std::string_view text) {
  return machine_.host.write(stream, text);
}

// The number is both the one in the message and the exit code.
void Console::runtime_error(int number, StatementPlace where) {
  write_failure_line("Runtime error " +
                     bytes::padded_digits(static_cast<std::uint32_t>(number), 10, 3) + " at " +
                     runtime_error_place(where) + ".");
  halt(number);
}

}  // namespace glimtok::console
