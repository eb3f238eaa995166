#pragma once
// A host for tests of the platform layers: keys from a list, delays and tones
// recorded, standard output and error captured.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/program_exit.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace glimtok::testing {

class RecordingHost : public machine::Host {
 public:
  // The exit code a test sees when the program waits for a key that never comes.
  static constexpr int kNoMoreKeys = -1;

  machine::Machine machine{*this};
  std::deque<machine::BiosKey> keys;  // typed one at a time, when the program waits
  std::string output;
  std::string error;
  std::vector<std::string> speaker;  // "tone 50", "stop", "delay 50"
  bool fail_output = false;
  bool graphics_available = true;
  bool break_while_waiting = false;  // Ctrl+Break comes while the program waits for a key
  int key_reads = 0;

  void wait_for_key() override {
    if (break_while_waiting) {
      machine.ctrl_break = true;
      return;
    }
    if (keys.empty()) throw console::ProgramExit{kNoMoreKeys};
    machine.keyboard.push(keys.front());
    keys.pop_front();
  }
  void key_read() override { ++key_reads; }
  void delay(std::uint32_t delay_ms) override {
    speaker.push_back("delay " + std::to_string(delay_ms));
  }
  void speaker_changed() override {
    const auto hz = machine.speaker.frequency_hz;
    speaker.push_back(hz ? "tone " + std::to_string(hz) : "stop");
  }
  bool open_graphics() override { return graphics_available; }
  bool write(machine::Stream stream, std::string_view bytes) override {
    if (stream == machine::Stream::Error) {
      error += bytes;
      return true;
    }
    if (fail_output) return false;
    output += bytes;
    return true;
  }
};

}  // namespace glimtok::testing
