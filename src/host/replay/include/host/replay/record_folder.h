#pragma once
// The record that --out writes: each snapshot as it comes (NNNN-key.png,
// NNNN-delay.png, with .txt and .attr beside a text screen), final.png,
// speaker.log and speaker.wav, all written as the run goes.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "host/record/speaker_wave.h"
#include "host/record/wav_file.h"
#include "host/replay/replay.h"

namespace glimtok::replay {

class RecordFolder {
 public:
  // Creates the folder if needed and removes an earlier record's files from it.
  static std::variant<std::unique_ptr<RecordFolder>, std::string> open(
      const std::filesystem::path& folder);
  ~RecordFolder();

  void snapshot(const Snapshot& snapshot);
  void speaker(const SpeakerEvent& event);
  // Writes final.png and finishes the speaker files; the first failure of the record, if any.
  std::optional<std::string> finish(const Snapshot& final_screen);

 private:
  explicit RecordFolder(std::filesystem::path folder);
  void write_screen(const std::string& stem, const machine::VideoMemory& video);
  void write_text(const std::filesystem::path& path, const std::string& text);
  void note_failure(std::string what);

  std::filesystem::path folder_;
  unsigned sequence_ = 0;
  std::FILE* log_ = nullptr;
  record::WavFile wav_;
  record::SpeakerWave wave_;
  std::optional<std::string> failure_;
};

}  // namespace glimtok::replay
