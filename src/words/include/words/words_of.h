#pragma once
// The words of each text, without their places.

#include <string>
#include <vector>

namespace glimtok::words {

// From any list of texts that have words.
template <typename Texts>
std::vector<std::string> words_of(const Texts& texts) {
  std::vector<std::string> words;
  words.reserve(texts.size());
  for (const auto& text : texts) words.push_back(text.words);
  return words;
}

}  // namespace glimtok::words
