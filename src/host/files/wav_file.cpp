/*
 * Writes 16-bit mono PCM samples to a WAV file as they arrive, without knowing the length
 * beforehand. Opening writes a header for zero samples, appending adds samples behind it and
 * counts them, and closing goes back to write the header with the real count. The first failure is
 * kept as the error text, and later appends then do nothing.
 */
#include "host/files/wav_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "bytes/little_endian.h"
#include "host/system/system_files.h"
#include "host/system/utf8_path.h"

namespace glimtok::files {
namespace {

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kBytesPerSample = kBitsPerSample / 8;

// Fills the header from front to back. Nothing checks the bounds, so the pieces written must add
// up to no more than kWavHeaderSize.
class LittleEndian {
 public:
  void bytes(std::string_view text) {
    for (char c : text) data_[size_++] = static_cast<std::uint8_t>(c);
  }
  void u16(std::uint16_t value) {
    bytes::write_le16(data_, size_, value);
    size_ += 2;
  }
  void u32(std::uint32_t value) {
    bytes::write_le32(data_, size_, value);
    size_ += 4;
  }
  const std::array<std::uint8_t, kWavHeaderSize>& data() const { return data_; }

 private:
  std::array<std::uint8_t, kWavHeaderSize> data_{};
  std::size_t size_ = 0;
};

std::array<std::uint8_t, kWavHeaderSize> header(std::uint32_t sample_rate,
                                                std::uint64_t sample_count) {
  // A RIFF size field holds 32 bits; a longer recording keeps the largest size it can.
  const auto data_bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      sample_count * kBytesPerSample, std::numeric_limits<std::uint32_t>::max() - 36));
  LittleEndian out;
  out.bytes("RIFF");
  // The 36 bytes are those between this field and the samples: "WAVE", the 24-byte format chunk
  // and the 8-byte start of the data chunk. The cap on data_bytes keeps this sum from wrapping.
  out.u32(36 + data_bytes);
  out.bytes("WAVE");
  out.bytes("fmt ");
  out.u32(16);
  out.u16(1);  // PCM
  out.u16(kChannels);
  out.u32(sample_rate);
  // Bytes per second: a rate of 44100 gives 88200.
  out.u32(sample_rate * kChannels * kBytesPerSample);
  out.u16(kChannels * kBytesPerSample);
  out.u16(kBitsPerSample);
  out.bytes("data");
  out.u32(data_bytes);
  return out.data();
}

}  // namespace

WavFile::~WavFile() {
  // Only closes the handle; the header gets its final sizes in close().
  if (file_ != nullptr) std::fclose(file_);
}

bool WavFile::open(const std::filesystem::path& path, std::uint32_t sample_rate) {
  path_ = path;
  sample_rate_ = sample_rate;
  file_ = host::open_to_write(path);
  if (file_ == nullptr) return fail("cannot create");
  // Holds the header's place, so that samples start right after it.
  const auto head = header(sample_rate_, 0);
  if (std::fwrite(head.data(), 1, head.size(), file_) != head.size()) return fail("cannot write");
  return true;
}

void WavFile::append(std::span<const std::int16_t> samples) {
  if (file_ == nullptr || !ok_) return;
  std::array<std::uint8_t, 8192> bytes{};
  while (!samples.empty()) {
    // At most 4096 samples fit the buffer, so 10000 go out as 4096, 4096 and 1808.
    const std::size_t count = std::min(samples.size(), bytes.size() / kBytesPerSample);
    for (std::size_t i = 0; i < count; ++i) {
      // The bytes are split by hand so that the file is little-endian on any host: -2 becomes
      // 0xFFFE and is stored as FE FF.
      const auto value = static_cast<std::uint16_t>(samples[i]);
      bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    if (std::fwrite(bytes.data(), kBytesPerSample, count, file_) != count) {
      fail("cannot write");
      return;
    }
    sample_count_ += count;
    samples = samples.subspan(count);
  }
}

bool WavFile::close() {
  if (file_ == nullptr) return ok_;
  if (ok_) {
    const auto head = header(sample_rate_, sample_count_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(head.data(), 1, head.size(), file_) != head.size()) {
      fail("cannot write");
    }
  }
  // Closing flushes buffered bytes, so it can be the first step to fail. The handle is closed even
  // after an earlier failure.
  if (std::fclose(file_) != 0 && ok_) fail("cannot write");
  file_ = nullptr;
  return ok_;
}

bool WavFile::fail(const char* what) {
  if (ok_) error_ = host::utf8_of(path_) + ": " + what + ": " + std::strerror(errno);
  ok_ = false;
  return false;
}

}  // namespace glimtok::files
