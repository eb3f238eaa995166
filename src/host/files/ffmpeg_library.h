#pragma once
// FFmpeg's libraries, loaded when a video is asked for: the replay tool starts
// and runs without them (and without the many codec libraries that they load),
// so they are no dependency of its other work. Built against FFmpeg's headers,
// whose major versions name the libraries to load.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <string>
#include <variant>

namespace glimtok::files {

// The functions the video writer calls, as FFmpeg declares them.
struct FfmpegLibrary {
  // libavutil
  decltype(&::av_channel_layout_default) av_channel_layout_default = nullptr;
  decltype(&::av_dict_free) av_dict_free = nullptr;
  decltype(&::av_dict_set) av_dict_set = nullptr;
  decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
  decltype(&::av_frame_free) av_frame_free = nullptr;
  decltype(&::av_frame_get_buffer) av_frame_get_buffer = nullptr;
  decltype(&::av_frame_make_writable) av_frame_make_writable = nullptr;
  decltype(&::av_frame_unref) av_frame_unref = nullptr;
  decltype(&::av_free) av_free = nullptr;
  decltype(&::av_freep) av_freep = nullptr;
  decltype(&::av_log_set_level) av_log_set_level = nullptr;
  decltype(&::av_malloc) av_malloc = nullptr;
  decltype(&::av_opt_set) av_opt_set = nullptr;
  decltype(&::av_strerror) av_strerror = nullptr;
  // libavcodec
  decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
  decltype(&::av_packet_free) av_packet_free = nullptr;
  decltype(&::av_packet_move_ref) av_packet_move_ref = nullptr;
  decltype(&::av_packet_rescale_ts) av_packet_rescale_ts = nullptr;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
  decltype(&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name = nullptr;
  decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
  decltype(&::avcodec_open2) avcodec_open2 = nullptr;
  decltype(&::avcodec_parameters_from_context) avcodec_parameters_from_context = nullptr;
  decltype(&::avcodec_receive_packet) avcodec_receive_packet = nullptr;
  decltype(&::avcodec_send_frame) avcodec_send_frame = nullptr;
  // libavformat
  decltype(&::av_interleaved_write_frame) av_interleaved_write_frame = nullptr;
  decltype(&::av_write_trailer) av_write_trailer = nullptr;
  decltype(&::avformat_alloc_output_context2) avformat_alloc_output_context2 = nullptr;
  decltype(&::avformat_free_context) avformat_free_context = nullptr;
  decltype(&::avformat_new_stream) avformat_new_stream = nullptr;
  decltype(&::avformat_write_header) avformat_write_header = nullptr;
  decltype(&::avio_alloc_context) avio_alloc_context = nullptr;
  decltype(&::avio_context_free) avio_context_free = nullptr;
  decltype(&::avio_flush) avio_flush = nullptr;
};

// Loads the libraries once; why, when they cannot be.
std::variant<const FfmpegLibrary*, std::string> load_ffmpeg();

// The library loaded: only after load_ffmpeg() succeeded.
const FfmpegLibrary& av();

}  // namespace glimtok::files
