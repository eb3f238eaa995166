#pragma once
// Words spoken through speech-dispatcher. Its client library is loaded only
// when speech is asked for, so that a window without speech starts no slower
// and takes no more memory.

#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace glimtok::sdl {

class Speech {
 public:
  // Connected to the dispatcher, or why not: no libspeechd, no dispatcher.
  static std::variant<std::unique_ptr<Speech>, std::string> open();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;
  ~Speech();

  // Says the text, cutting off what is still being said, as a screen reader does.
  void say(std::string_view text);
  // A key came: what is still being said stops.
  void hush();

 private:
  struct Library;
  explicit Speech(std::unique_ptr<Library> library);

  std::unique_ptr<Library> library_;
};

}  // namespace glimtok::sdl
