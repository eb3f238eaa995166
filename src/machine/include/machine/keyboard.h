#pragma once
// The BIOS keyboard buffer: key codes as the PC keyboard interrupt stores them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace glimtok::machine {

// A BIOS key code: the character (0 for a key without one) and the scan code.
struct BiosKey {
  std::uint8_t character = 0;
  std::uint8_t scan_code = 0;

  friend bool operator==(const BiosKey&, const BiosKey&) = default;
};

// The keyboard buffer of the BIOS data area: a ring that holds up to 15 keys.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // A full buffer drops the key, as the BIOS does (it would beep).
  bool push(BiosKey key) {
    if (size_ == kCapacity) return false;
    slots_[(head_ + size_) % kCapacity] = key;
    ++size_;
    return true;
  }

  std::optional<BiosKey> pop() {
    if (size_ == 0) return std::nullopt;
    BiosKey key = slots_[head_];
    head_ = (head_ + 1) % kCapacity;
    --size_;
    return key;
  }

  void clear() { head_ = size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

 private:
  std::array<BiosKey, kCapacity> slots_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace glimtok::machine
