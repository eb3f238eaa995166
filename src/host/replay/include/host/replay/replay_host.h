#pragma once
// The host behind run_replay: its session types the script's keys (as the
// program reads them, or at their pace) and the computer's; the host keeps a
// virtual clock that only delays and a paced script move, and hands out
// snapshots, speaker events and the program's writes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "graphics/drawn_words.h"
#include "host/replay/replay.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "session/session.h"

namespace glimtok::replay {

inline constexpr int kScriptEndedExitCode = 3;

class ReplayHost : public machine::Host, private session::SessionHost {
 public:
  ReplayHost(const ReplayOptions& options, ReplayResult& result);

  machine::Machine& machine() { return machine_; }
  graphics::DrawnWords& words() { return words_; }

  // Before the program's first key read: the script typed through the session.
  void start();
  // Ends the run: silences a tone that still sounds and takes the final snapshot.
  void finish();

  void wait_for_key() override;
  void key_read() override;
  void delay(std::uint32_t delay_ms) override;
  void speaker_changed() override;
  bool open_graphics() override;
  bool write(machine::Stream stream, std::string_view bytes) override;
  bool output_is_terminal() const override { return options_.output_is_terminal; }

 private:
  void present();
  Snapshot snapshot(SnapshotKind kind);
  void take_snapshot(SnapshotKind kind);
  void report(SpeakerEvent event);

  // The script's keys are the person's, and the computer's move comes first, so the
  // session never refuses one.
  std::vector<words::SaidText> texts_on_show() const override { return words_.on_show(); }
  void refused(const session::Refusal&, session::Source) override {}
  void tell(const std::string& sentence) override {
    told_ += (told_.empty() ? "" : " ") + sentence;
  }

  const ReplayOptions& options_;
  ReplayResult& result_;
  machine::Machine machine_{*this};
  graphics::DrawnWords words_{machine_.video};
  std::uint64_t now_ms_ = 0;
  // What the session told since the last snapshot.
  std::string told_;
  std::uint32_t graphics_openings_ = 0;
  // Types the script, and seats the computer, taking its key at once in virtual time.
  session::Session session_{machine_, *this, {.computer_pauses = false}};
};

}  // namespace glimtok::replay
