#pragma once
// A host that costs nothing: the same key is typed whenever the program
// waits, delays and tones take no time, and writes go nowhere. What a
// benchmark times on it is the program's own work.

#include <cstdint>
#include <string_view>

#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace glimtok::bench {

class BenchHost final : public machine::Host {
 public:
  machine::Machine machine{*this};
  machine::BiosKey next_key{};

  void wait_for_key() override { machine.keyboard.push(next_key); }
  void delay(std::uint32_t) override {}
  void speaker_changed() override {}
  bool write(machine::Stream, std::string_view) override { return true; }
};

}  // namespace glimtok::bench
