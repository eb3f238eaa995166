#include "host/sdl/speech.h"

// windows.h first: the other headers of the system build on it.
#include <windows.h>
//
#include <sapi.h>

#include <string>

namespace glimtok::sdl {
namespace {

// How long the voice may take to finish what was said last when the game ends.
constexpr ULONG kLastWordsMilliseconds = 300;

std::wstring wide_of(std::string_view text) {
  if (text.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

}  // namespace

// Windows' own voice, SAPI's: its library is loaded by the first request for speech.
// It speaks on threads of its own, so that no call here waits for the words.
struct Speech::Line {
  ISpVoice* voice = nullptr;
  bool com_started = false;  // this thread's COM, to be ended with the voice
};

Speech::Speech(std::function<void(const std::string& why)> silenced)
    : line_(std::make_shared<Line>()) {
  // A thread where SDL has started COM already answers S_FALSE (started again, to be
  // ended once more) or RPC_E_CHANGED_MODE (its own model, which serves as well).
  line_->com_started = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  void* voice = nullptr;
  if (::CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, &voice) == S_OK) {
    line_->voice = static_cast<ISpVoice*>(voice);
    return;
  }
  watcher_ = std::thread([silenced = std::move(silenced)] {
    silenced("Windows has no speech voice (SAPI) to speak with");
  });
}

Speech::~Speech() {
  if (watcher_.joinable()) watcher_.join();
  if (line_->voice != nullptr) {
    line_->voice->WaitUntilDone(kLastWordsMilliseconds);
    line_->voice->Release();
  }
  if (line_->com_started) ::CoUninitialize();
}

void Speech::say(std::string_view text) {
  if (line_->voice == nullptr) return;
  const std::wstring words = wide_of(text);
  line_->voice->Speak(words.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr);
}

void Speech::say_next(std::string_view text) {
  if (line_->voice == nullptr) return;
  const std::wstring words = wide_of(text);
  line_->voice->Speak(words.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
}

void Speech::hush() {
  if (line_->voice == nullptr) return;
  line_->voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
}

}  // namespace glimtok::sdl
