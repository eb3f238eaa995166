#pragma once
// The console unit and run time: key reads, the text screen, the speaker,
// delays, Ctrl+Break, halt and the run-time error of a failed write.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/statement_place.h"
#include "machine/machine.h"
#include "words/said_text.h"

namespace glimtok::console {

inline constexpr int kIoErrorDiskWrite = 101;

class Console {
 public:
  explicit Console(machine::Machine& machine) : machine_(machine) {}

  // Waits for a key; a key without a character gives 0 now and its scan code next time.
  std::uint8_t read_key();

  void text_color(int color) { attribute_ = (attribute_ & 0x70) | (color & 0x0F); }
  void text_background(int color) { attribute_ = ((color & 0x07) << 4) | (attribute_ & 0x0F); }
  std::uint8_t attribute() const { return attribute_; }

  void clear_screen();
  void write(std::string_view text, machine::Stream stream = machine::Stream::Output,
             StatementPlace where = StatementPlace::here());
  void write_line(machine::Stream stream = machine::Stream::Output,
                  StatementPlace where = StatementPlace::here());

  void sound(std::uint32_t frequency_hz);
  void no_sound();
  void delay(std::uint32_t delay_ms);

  [[noreturn]] void halt(int exit_code);

  // Writes a line of the run time's own (a report, "^C") with no check of its outcome.
  void write_failure_line(std::string_view text);

  machine::Machine& machine() { return machine_; }

  // Told of each key read before the host is; nullptr for none.
  void watch_key_reads(words::KeyReadWatcher* watcher) { key_read_watcher_ = watcher; }

 private:
  void tell_key_read();
  void take_ctrl_break();
  void put_on_screen(std::string_view text);
  void line_feed();
  bool emit(machine::Stream stream, std::string_view text);
  [[noreturn]] void runtime_error(int number, StatementPlace where);

  machine::Machine& machine_;
  std::uint8_t attribute_ = machine::kDefaultTextAttribute;
  std::optional<std::uint8_t> pending_scan_code_;
  words::KeyReadWatcher* key_read_watcher_ = nullptr;
};

// "XXXX:XXXX": a source file's 16-bit tag and the line of the failing statement.
std::string runtime_error_place(const StatementPlace& where);

}  // namespace glimtok::console
