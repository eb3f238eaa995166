/*
 * Opens three of FFmpeg's libraries at run time and fills a table of function pointers from them.
 * The first call of load_ffmpeg() or av() does the work through once(), and later calls share that
 * one result, a failure included. load_ffmpeg() reports the failure, while av() hands out the
 * table unchecked.
 */
#include "ffmpeg_library.h"

#include <dlfcn.h>

#include <optional>

namespace glimtok::files {
namespace {

struct Loaded {
  FfmpegLibrary library;
  std::optional<std::string> failure;
};

// "avutil" with major 59 gives "libavutil.so.59". The major number ties the library to the headers
// compiled in, as struct layouts may change between majors.
std::string soname(const char* name, int major) {
  return "lib" + std::string(name) + ".so." + std::to_string(major);
}

// The function of that name from the library, into `slot`; false when it lacks it.
template <class Function>
bool find(void* handle, const char* name, Function*& slot) {
  // The slot's type, taken from FFmpeg's own declaration, decides the cast; dlsym looks up by name
  // alone.
  slot = reinterpret_cast<Function*>(dlsym(handle, name));
  return slot != nullptr;
}

Loaded load() {
  Loaded loaded;
  FfmpegLibrary& f = loaded.library;
  struct Part {
    const char* name;
    int major;
  };
  // The order counts: the handles are picked out by index below.
  const Part parts[] = {{"avutil", LIBAVUTIL_VERSION_MAJOR},
                        {"avcodec", LIBAVCODEC_VERSION_MAJOR},
                        {"avformat", LIBAVFORMAT_VERSION_MAJOR}};
  // No handle is ever closed, as the table's pointers lead into the libraries.
  void* handles[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::string library = soname(parts[i].name, parts[i].major);
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a video;
    // RTLD_LOCAL keeps these symbols from serving libraries loaded later.
    handles[i] = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      loaded.failure = library + " cannot be loaded (Debian's lib" + parts[i].name +
                       std::to_string(parts[i].major) + " package)";
      return loaded;
    }
  }
  void* util = handles[0];
  void* codec = handles[1];
  void* format = handles[2];
  // The chain stops at the first name that is missing and leaves the slots after it null; the
  // failure set below then keeps load_ffmpeg() from giving out the table.
  const bool found =
      find(util, "av_channel_layout_default", f.av_channel_layout_default) &&
      find(util, "av_dict_free", f.av_dict_free) && find(util, "av_dict_set", f.av_dict_set) &&
      find(util, "av_frame_alloc", f.av_frame_alloc) &&
      find(util, "av_frame_free", f.av_frame_free) &&
      find(util, "av_frame_get_buffer", f.av_frame_get_buffer) &&
      find(util, "av_frame_make_writable", f.av_frame_make_writable) &&
      find(util, "av_frame_unref", f.av_frame_unref) && find(util, "av_free", f.av_free) &&
      find(util, "av_freep", f.av_freep) && find(util, "av_log_set_level", f.av_log_set_level) &&
      find(util, "av_malloc", f.av_malloc) && find(util, "av_opt_set", f.av_opt_set) &&
      find(util, "av_strerror", f.av_strerror) &&
      find(codec, "av_packet_alloc", f.av_packet_alloc) &&
      find(codec, "av_packet_free", f.av_packet_free) &&
      find(codec, "av_packet_move_ref", f.av_packet_move_ref) &&
      find(codec, "av_packet_rescale_ts", f.av_packet_rescale_ts) &&
      find(codec, "avcodec_alloc_context3", f.avcodec_alloc_context3) &&
      find(codec, "avcodec_find_encoder_by_name", f.avcodec_find_encoder_by_name) &&
      find(codec, "avcodec_free_context", f.avcodec_free_context) &&
      find(codec, "avcodec_open2", f.avcodec_open2) &&
      find(codec, "avcodec_parameters_from_context", f.avcodec_parameters_from_context) &&
      find(codec, "avcodec_receive_packet", f.avcodec_receive_packet) &&
      find(codec, "avcodec_send_frame", f.avcodec_send_frame) &&
      find(format, "av_interleaved_write_frame", f.av_interleaved_write_frame) &&
      find(format, "av_write_trailer", f.av_write_trailer) &&
      find(format, "avformat_alloc_output_context2", f.avformat_alloc_output_context2) &&
      find(format, "avformat_free_context", f.avformat_free_context) &&
      find(format, "avformat_new_stream", f.avformat_new_stream) &&
      find(format, "avformat_write_header", f.avformat_write_header) &&
      find(format, "avio_alloc_context", f.avio_alloc_context) &&
      find(format, "avio_context_free", f.avio_context_free) &&
      find(format, "avio_flush", f.avio_flush);
  if (!found) loaded.failure = "FFmpeg's libraries lack a function that the video writer calls";
  return loaded;
}

const Loaded& once() {
  // A local static is initialised once even when several threads arrive together: the others wait.
  static const Loaded loaded = load();
  return loaded;
}

}  // namespace

std::variant<const FfmpegLibrary*, std::string> load_ffmpeg() {
  if (once().failure) return *once().failure;
  return &once().library;
}

const FfmpegLibrary& av() {
  return once().library;
}

}  // namespace glimtok::files
