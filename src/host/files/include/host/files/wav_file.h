#pragma once
// A WAV file of 16-bit mono PCM, written as the samples come and finished by
// filling in the sizes, so that a long recording never sits in memory.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace glimtok::files {

inline constexpr std::size_t kWavHeaderSize = 44;

class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();

  bool open(const std::filesystem::path& path, std::uint32_t sample_rate);
  void append(std::span<const std::int16_t> samples);
  // Writes the final sizes and closes; false when any write failed.
  bool close();
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool fail(const char* what);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::uint32_t sample_rate_ = 0;
  std::uint64_t sample_count_ = 0;
  bool ok_ = true;
  std::string error_;
};

}  // namespace glimtok::files
