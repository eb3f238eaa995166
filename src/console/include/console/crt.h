#pragma once
// The console unit as the program calls it: procedures over the one console
// that the host has bound for the run.

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace glimtok {

void BindConsole(console::Console* console);
console::Console& BoundConsole();

inline char ReadKey() {
  return static_cast<char>(BoundConsole().read_key());
}
inline void TextColor(int color) {
  BoundConsole().text_color(color);
}
inline void TextBackground(int color) {
  BoundConsole().text_background(color);
}
inline void ClrScr() {
  BoundConsole().clear_screen();
}
inline void Write(std::string_view text,
                  console::StatementPlace where = console::StatementPlace::here()) {
  BoundConsole().write(text, machine::Stream::Output, where);
}
inline void WriteLn(std::string_view text = {},
                    console::StatementPlace where = console::StatementPlace::here()) {
  if (!text.empty()) BoundConsole().write(text, machine::Stream::Output, where);
  BoundConsole().write_line(machine::Stream::Output, where);
}
// The same on the error stream, where the failure reports go.
inline void WriteErr(std::string_view text) {
  BoundConsole().write(text, machine::Stream::Error);
}
inline void WriteLnErr(std::string_view text = {}) {
  if (!text.empty()) BoundConsole().write(text, machine::Stream::Error);
  BoundConsole().write_line(machine::Stream::Error);
}
inline void Sound(std::uint32_t frequency_hz) {
  BoundConsole().sound(frequency_hz);
}
inline void NoSound() {
  BoundConsole().no_sound();
}
inline void Delay(std::uint32_t delay_ms) {
  BoundConsole().delay(delay_ms);
}
[[noreturn]] inline void Halt(int exit_code) {
  BoundConsole().halt(exit_code);
}

}  // namespace glimtok
