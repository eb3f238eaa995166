#pragma once
// The record that --out writes: each snapshot as it comes (NNNN-key.png,
// NNNN-delay.png, with .txt and .attr beside a text screen and .said, what the
// screen says, beside every one), final.png, speaker.log, speaker.wav and
// said.log (what the screen began and ceased to say, and when) and told.log (each
// change in the sentence a player is told, and when), all written as
// the run goes. The first write that fails stops the record: the snapshot it
// could not finish and the logs and the wave, which can no longer be finished,
// are removed; the snapshots written before it stay, each of them whole.

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/files/speaker_wave.h"
#include "host/files/wav_file.h"
#include "host/replay/replay.h"

namespace glimtok::replay {

class RecordFolder {
 public:
  // Creates the folder if needed and removes an earlier record's files from it;
  // why, when the folder cannot be made or read.
  static std::variant<std::unique_ptr<RecordFolder>, std::string> open(
      const std::filesystem::path& folder);
  ~RecordFolder();

  void snapshot(const Snapshot& snapshot);
  void speaker(const SpeakerEvent& event);
  // Writes final.png and finishes the speaker files; the failure that stopped the record, if any.
  std::optional<std::string> finish(const Snapshot& final_screen);

 private:
  explicit RecordFolder(std::filesystem::path folder);
  void write_screen(const std::string& stem, const Snapshot& snapshot);
  void log_changes(const Snapshot& snapshot);
  // Why the file could not be written, if it could not.
  std::optional<std::string> write_text(const std::filesystem::path& path, const std::string& text);
  bool stopped() const { return failure_.has_value(); }
  // Stops the record at its first failure and removes what cannot be finished.
  void stop(std::string what, std::span<const std::filesystem::path> unfinished = {});
  void stop(std::string what, std::initializer_list<std::filesystem::path> unfinished) {
    stop(std::move(what),
         std::span<const std::filesystem::path>(unfinished.begin(), unfinished.size()));
  }

  std::filesystem::path folder_;
  unsigned sequence_ = 0;
  std::FILE* log_ = nullptr;
  std::FILE* said_log_ = nullptr;
  std::vector<words::SaidText> said_before_;
  std::FILE* told_log_ = nullptr;
  files::WavFile wav_;
  files::SpeakerWave wave_;
  std::optional<std::string> failure_;
};

}  // namespace glimtok::replay
