#pragma once
// A key script kept compactly, for the longest scripts and recordings: a key
// that types a printable character in one byte, any other key in three,
// Ctrl+Break in one, and the wait before a key beside it in two to six. So a
// script never takes more memory than its text, and is read back in order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "host/keys/key_script.h"

namespace glimtok::host {

class CompactKeyScript {
 public:
  CompactKeyScript() = default;
  // The keys of a script parsed whole (a test's, a fuzzer's): implicit, as it
  // stands for the same run of keys.
  CompactKeyScript(const std::vector<ScriptKey>& keys);  // NOLINT(google-explicit-constructor)

  // Room for keys taking up to this many bytes, so that appending them moves nothing.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  void append(const ScriptKey& key);
  bool empty() const { return bytes_.empty(); }
  std::size_t size_in_bytes() const { return bytes_.size(); }

  // The keys in order; valid while its script lives and takes no more keys.
  class Reader {
   public:
    Reader() = default;
    bool done() const { return at_ >= bytes_.size(); }
    // The next key with its wait; nothing after the last.
    std::optional<ScriptKey> next();

   private:
    friend class CompactKeyScript;
    explicit Reader(std::basic_string_view<std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t take() { return bytes_[at_++]; }

    std::basic_string_view<std::uint8_t> bytes_;
    std::size_t at_ = 0;
  };
  Reader reader() const { return Reader({bytes_.data(), bytes_.size()}); }

  // Every key, for a short script.
  std::vector<ScriptKey> keys() const;

 private:
  std::vector<std::uint8_t> bytes_;
};

// As parse_key_script, into the compact form, which never takes more bytes than the text.
std::variant<CompactKeyScript, ScriptError> parse_compact_key_script(std::string_view script);

}  // namespace glimtok::host
