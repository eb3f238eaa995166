#pragma once
// A host that costs nothing: the same key is typed whenever the program
// waits, delays and tones take no time, and writes go nowhere. What a
// benchmark times on it is the program's own work.

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace glimtok::bench {

class BenchHost final : public machine::Host {
 public:
  machine::Machine machine{*this};
  machine::BiosKey next_key{};
  // Runs in place of the program's first wait for a key.
  std::function<void()> at_first_key_wait;

  void wait_for_key() override {
    if (at_first_key_wait) std::exchange(at_first_key_wait, nullptr)();
    machine.keyboard.push(next_key);
  }
  void delay(std::uint32_t) override {}
  void speaker_changed() override {}
  bool write(machine::Stream, std::string_view) override { return true; }
};

}  // namespace glimtok::bench
