#pragma once
// Words spoken through speech-dispatcher. Its client library is loaded only
// when speech is asked for, so that a window without speech starts no slower
// and takes no more memory. The dispatcher is spoken to on a thread of its
// own, and one that does not answer within a second is given up: the window,
// its keys and the way out never wait for speech.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace glimtok::sdl {

class Speech {
 public:
  // Starts connecting and returns at once. `silenced` is called once, from
  // another thread, when speech falls silent for the rest of the run, with
  // why: no libspeechd, no dispatcher, or one that does not answer.
  explicit Speech(std::function<void(const std::string& why)> silenced);
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;
  // Gives the dispatcher a moment to take what was said last; one that does
  // not take it is left behind.
  ~Speech();

  // Says the text, cutting off what is still being said, as a screen reader does.
  void say(std::string_view text);
  // Says the text after what is being said: the computer's move follows the person's.
  void say_next(std::string_view text);
  // A key of the person's came: what is still being said stops.
  void hush();

  struct Line;

 private:
  std::shared_ptr<Line> line_;
  std::thread watcher_;
};

}  // namespace glimtok::sdl
