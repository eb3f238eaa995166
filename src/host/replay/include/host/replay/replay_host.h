#pragma once
// The host behind run_replay: types the script's keys one at a time as the
// program reads them, keeps a virtual clock that only delays move, and hands
// out snapshots, speaker events and the program's writes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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

  // Types the next key of the script, and the one after a Ctrl+Break at once too.
  void type_next_key();
  // Before the program's first key read.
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
  // With the computer at a seat, the script's keys wait until a read finds the
  // buffer empty, so that the computer's move can come first; a Ctrl+Break is
  // still pressed at once.
  void press_ctrl_breaks();
  // Before a key read: the script's next key typed, or with the computer at a
  // seat its Ctrl+Breaks pressed and the key held back.
  void offer_next_key();
  // The script's next key, the one looked at first.
  std::optional<host::ScriptKey> take_key();
  // With keys at their pace: every key whose time has come, as far as the buffer
  // takes them, and when the next is due (nothing once the script is all typed).
  std::optional<std::uint64_t> press_due_keys();
  void present();
  void take_snapshot(SnapshotKind kind);
  void report(SpeakerEvent event);

  // The script's keys reach the program as they come, so the session never refuses one.
  std::vector<words::SaidText> texts_on_show() const override { return words_.on_show(); }
  void refused(const session::Refusal&, session::Source) override {}

  const ReplayOptions& options_;
  ReplayResult& result_;
  machine::Machine machine_{*this};
  graphics::DrawnWords words_{machine_.video};
  host::CompactKeyScript::Reader remaining_;
  std::optional<host::ScriptKey> looked_at_;
  std::uint64_t now_ms_ = 0;
  // With keys at their pace: when the last key pressed was due.
  std::uint64_t last_due_ms_ = 0;
  std::uint32_t graphics_openings_ = 0;
  // The computer at its seat, taking its key at once in virtual time.
  session::Session session_{machine_, *this, {.computer_pauses = false}};
};

}  // namespace glimtok::replay
