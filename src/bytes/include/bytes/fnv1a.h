#pragma once
// The 32-bit FNV-1a hash: the checksum of the stored images and the tag of a
// source file in a run-time error's place.

#include <cstdint>
#include <span>
#include <string_view>

namespace glimtok::bytes {

inline constexpr std::uint32_t kFnv1aOffsetBasis = 2166136261u;
inline constexpr std::uint32_t kFnv1aPrime = 16777619u;

constexpr std::uint32_t fnv1a(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = kFnv1aOffsetBasis;
  for (std::uint8_t b : bytes) hash = (hash ^ b) * kFnv1aPrime;
  return hash;
}

constexpr std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t hash = kFnv1aOffsetBasis;
  for (char c : text) hash = (hash ^ static_cast<std::uint8_t>(c)) * kFnv1aPrime;
  return hash;
}

}  // namespace glimtok::bytes
