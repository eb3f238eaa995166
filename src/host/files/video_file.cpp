/*
 * Encodes pictures and sound through FFmpeg into a temporary file that takes the final name at the
 * end. create() picks a row of kFormats, loads FFmpeg and has Encoding::start() open the file,
 * both encoders and the container. picture() and audio() then send frames through encode(),
 * drain(), write_packet() and mux(), and finish() flushes what is left. The first failure stays in
 * `failure`: later pictures and samples are ignored, and finish() reports it.
 */
#include "host/files/video_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "ffmpeg_library.h"
#include "rgb_to_yuv.h"

namespace glimtok::files {
namespace {

// The video's time unit, so that a picture's pts is simply its moment in milliseconds.
constexpr AVRational kMillisecond = {1, 1000};

struct CodecOption {
  const char* name;
  const char* value;
};

// What each extension is made of. The compressed formats use every core and
// their fast settings (the pictures are flat areas that change seldom); the
// lossless one is for exact checks.
struct VideoFormat {
  std::string_view extension;
  const char* muxer;
  const char* video_codec;
  AVPixelFormat pixels;
  // Places not needed have a null name, which configure_video() skips.
  std::array<CodecOption, 4> video_options;
  const char* audio_codec;
  AVSampleFormat samples;
  int sample_rate;
  std::int64_t audio_bit_rate;
};

constexpr std::array<VideoFormat, 3> kFormats = {{
    {".webm",
     "webm",
     "libvpx-vp9",
     AV_PIX_FMT_YUV420P,
     {{{"deadline", "good"}, {"cpu-used", "2"}, {"row-mt", "1"}, {"crf", "18"}}},
     "libopus",
     AV_SAMPLE_FMT_S16,
     48000,
     64000},
    {".mp4",
     "mp4",
     "libx264",
     AV_PIX_FMT_YUV420P,
     {{{"preset", "veryfast"}, {"crf", "20"}, {"tune", "animation"}, {nullptr, nullptr}}},
     "aac",
     AV_SAMPLE_FMT_FLTP,
     44100,
     96000},
    {".mkv",
     "matroska",
     "ffv1",
     AV_PIX_FMT_BGR0,
     {{{"slicecrc", "1"}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}},
     "flac",
     AV_SAMPLE_FMT_S16,
     44100,
     0},
}};

// Compares the extension exactly, case included. The result points into kFormats and so stays
// valid.
const VideoFormat* format_of(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  for (const VideoFormat& format : kFormats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

std::string av_text(int error) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av().av_strerror(error, text.data(), text.size());
  return text.data();
}

struct CodecContextFree {
  // FFmpeg's free functions take the pointer's address to set it to null; here that is only the
  // deleter's copy.
  void operator()(AVCodecContext* context) const { av().avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av().av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av().av_packet_free(&packet); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

}  // namespace

// The muxer writing to a descriptor of its own (a file made with O_EXCL beside
// the final name), and an encoder for each stream.
struct VideoFile::Encoding {
  const VideoFormat* format = nullptr;
  VideoSize size;
  std::filesystem::path path;
  // Empty until mkstemp has made the file, so that the destructor removes nothing else.
  std::filesystem::path partial;
  int fd = -1;
  AVFormatContext* muxer = nullptr;
  AVIOContext* io = nullptr;
  // Both streams belong to the muxer and are freed with it.
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  CodecContext video;
  CodecContext audio;
  Frame picture;
  Frame sound;
  Packet packet;
  // The video packet before the latest, held back until the next one tells its duration.
  Packet held;
  bool holding = false;
  // Samples that do not yet fill a frame for the encoder.
  std::vector<std::int16_t> pending_samples;
  // Also the pts of the next sound frame, as the audio clock counts samples.
  std::int64_t samples_sent = 0;
  std::int64_t last_picture_ms = -1;
  bool header_written = false;
  bool finished = false;
  std::optional<std::string> failure;

  // The muxer does not own `io`, which is therefore freed apart. The buffer is taken from
  // io->buffer because FFmpeg may have replaced the one it was given. The encoders, frames and
  // packets follow as members once this body is done.
  ~Encoding() {
    if (muxer) av().avformat_free_context(muxer);
    if (io) {
      av().av_freep(&io->buffer);
      av().avio_context_free(&io);
    }
    if (fd >= 0) ::close(fd);
    if (!finished && !partial.empty()) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
    }
  }

  bool ok() const { return !failure; }
  void fail(std::string what) {
    // Later failures may only follow from the first, so they do not replace it.
    if (!failure) failure = path.string() + ": " + std::move(what);
  }
  // FFmpeg's functions report errors as negative numbers; 0 and above count as success.
  bool check(int result, const char* what) {
    if (result >= 0) return true;
    fail(std::string(what) + ": " + av_text(result));
    return false;
  }

  // The muxer's way to the file, with `opaque` being this Encoding. A single ::write may take
  // fewer bytes than asked, so it goes on until all are out.
  static int write_bytes(void* opaque, std::uint8_t* bytes, int size) {
    auto* self = static_cast<Encoding*>(opaque);
    for (int done = 0; done < size;) {
      const ssize_t wrote = ::write(self->fd, bytes + done, static_cast<std::size_t>(size - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        // A write of 0 bytes sets no errno; taking it as a full disk also keeps the loop from
        // spinning.
        const int error = wrote < 0 ? errno : ENOSPC;
        // Recorded here, the system's own reason comes before the general message that check()
        // would give.
        self->fail(std::strerror(error));
        return AVERROR(error);
      }
      done += static_cast<int>(wrote);
    }
    return size;
  }
  // Lets a muxer go back and fill in sizes or an index once they are known.
  static std::int64_t seek_bytes(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<Encoding*>(opaque);
    // A question for the file's size, not a move.
    if (whence == AVSEEK_SIZE) {
      struct stat info {};
      return ::fstat(self->fd, &info) == 0 ? info.st_size : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag, which lseek does not know.
    const off_t at = ::lseek(self->fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
  }

  bool open_file() {
    // Built by appending: GCC 12 at -O3 takes an insert at the front for an overlapping copy.
    std::string leaf = ".";
    leaf += path.filename().string();
    leaf += ".XXXXXX";
    // In the same folder as the final name, so that the rename in end() stays within one file
    // system. For "clip.mp4" the template is ".clip.mp4.XXXXXX", and mkstemp writes the real name
    // over it.
    std::string name = path.has_parent_path() ? (path.parent_path() / leaf).string() : leaf;
    fd = ::mkstemp(name.data());
    if (fd < 0) {
      fail(std::strerror(errno));
      return false;
    }
    partial = name;
    // As any file the person makes, not mkstemp's owner-only.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    constexpr int kBufferBytes = 1 << 16;
    auto* buffer = static_cast<std::uint8_t*>(av().av_malloc(kBufferBytes));
    io = av().avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &write_bytes, &seek_bytes);
    if (!io) {
      // Without a context nothing owns the buffer yet.
      av().av_free(buffer);
      fail("out of memory");
      return false;
    }
    if (!check(av().avformat_alloc_output_context2(&muxer, nullptr, format->muxer, partial.c_str()),
               "cannot start the container")) {
      return false;
    }
    muxer->pb = io;
    // Tells FFmpeg that `pb` is the caller's to close and free, as the destructor does.
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
  }

  // Adds a stream with the named encoder, or gives nullptr with `failure` set. `configure` runs
  // before avcodec_open2(), which fixes the settings.
  CodecContext open_codec(const char* name, AVStream*& stream,
                          void (*configure)(Encoding&, AVCodecContext&)) {
    const AVCodec* codec = av().avcodec_find_encoder_by_name(name);
    if (!codec) {
      fail(std::string("this FFmpeg has no encoder ") + name);
      return nullptr;
    }
    CodecContext context(av().avcodec_alloc_context3(codec));
    stream = av().avformat_new_stream(muxer, nullptr);
    if (!context || !stream) {
      fail("out of memory");
      return nullptr;
    }
    configure(*this, *context);
    // Such a container keeps the codec's headers once in its own header instead of in the packets;
    // the encoder must know this before it is opened.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!check(av().avcodec_open2(context.get(), codec, nullptr), name)) return nullptr;
    // Only after opening, when the encoder has settled its parameters and made its headers.
    if (!check(av().avcodec_parameters_from_context(stream->codecpar, context.get()), name)) {
      return nullptr;
    }
    // Only a proposal: avformat_write_header() may choose another unit, which is why mux()
    // rescales.
    stream->time_base = context->time_base;
    return context;
  }

  static void configure_video(Encoding& self, AVCodecContext& context) {
    context.width = self.size.width;
    context.height = self.size.height;
    context.pix_fmt = self.format->pixels;
    context.time_base = kMillisecond;
    // A hint for the rate control only: each picture comes when it changes.
    context.framerate = {30, 1};
    context.sample_aspect_ratio = {1, 1};
    // At most 120 pictures from one key frame to the next, which bounds the decoding needed after
    // a seek.
    context.gop_size = 120;
    context.max_b_frames = 0;
    // 0 lets the codec choose the number of threads.
    context.thread_count = 0;
    if (self.format->pixels == AV_PIX_FMT_YUV420P) {
      // These labels must match the arithmetic of rgb_to_yuv420(), or players show shifted
      // colours.
      context.colorspace = AVCOL_SPC_BT709;
      context.color_primaries = AVCOL_PRI_BT709;
      context.color_trc = AVCOL_TRC_BT709;
      context.color_range = AVCOL_RANGE_MPEG;
    } else {
      // FFV1's slices are coded side by side, one a thread.
      context.level = 3;
      context.slices = 16;
    }
    for (const CodecOption& option : self.format->video_options) {
      // The names are the encoder's own, so they are set on its private data.
      if (option.name) av().av_opt_set(context.priv_data, option.name, option.value, 0);
    }
  }

  static void configure_audio(Encoding& self, AVCodecContext& context) {
    context.sample_fmt = self.format->samples;
    context.sample_rate = self.format->sample_rate;
    av().av_channel_layout_default(&context.ch_layout, 1);
    context.time_base = {1, self.format->sample_rate};
    context.bit_rate = self.format->audio_bit_rate;
    context.thread_count = 0;
  }

  // The order is fixed: the muxer must exist before streams are added, and both streams before the
  // header that describes them. False leaves the reason in `failure`.
  bool start() {
    if (!open_file()) return false;
    video = open_codec(format->video_codec, video_stream, &configure_video);
    if (!video) return false;
    audio = open_codec(format->audio_codec, audio_stream, &configure_audio);
    if (!audio) return false;
    picture.reset(av().av_frame_alloc());
    sound.reset(av().av_frame_alloc());
    packet.reset(av().av_packet_alloc());
    held.reset(av().av_packet_alloc());
    if (!picture || !sound || !packet || !held) {
      fail("out of memory");
      return false;
    }
    picture->format = format->pixels;
    picture->width = size.width;
    picture->height = size.height;
    // The buffer is sized from the format, width and height just set.
    if (!check(av().av_frame_get_buffer(picture.get(), 0), "cannot make a picture")) return false;
    AVDictionary* options = nullptr;
    if (std::string_view(format->muxer) == "mp4") {
      // The index first, so that a browser plays it while it still arrives.
      av().av_dict_set(&options, "movflags", "+faststart", 0);
    }
    const int written = av().avformat_write_header(muxer, &options);
    // Writing the header leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av().av_dict_free(&options);
    if (!check(written, "cannot write the header")) return false;
    header_written = true;
    return true;
  }

  // Hands a packet to the muxer; video packets one behind, so each carries
  // its duration (no picture is reordered: there are no B-frames).
  bool write_packet(AVPacket& out, AVStream* stream, const AVCodecContext& codec) {
    out.stream_index = stream->index;
    if (stream == video_stream) {
      if (holding) {
        // Both times are still in milliseconds, as only mux() rescales: pictures at 100 and 350
        // give the first a duration of 250.
        held->duration = out.pts - held->pts;
        if (!mux(*held, codec, stream)) return false;
      }
      // Leaves `out` blank for the next packet. `held` is free to take it, as muxing has taken
      // over its data.
      av().av_packet_move_ref(held.get(), &out);
      holding = true;
      return true;
    }
    return mux(out, codec, stream);
  }

  bool mux(AVPacket& out, const AVCodecContext& codec, AVStream* stream) {
    // From the encoder's unit to the stream's: 250 ms in a stream of 1/16000 s becomes 4000.
    av().av_packet_rescale_ts(&out, codec.time_base, stream->time_base);
    return check(av().av_interleaved_write_frame(muxer, &out), "cannot write");
  }

  // Passes on every packet that is ready. EAGAIN means the encoder wants more input and EOF that a
  // flushed one is empty; both are normal ends.
  bool drain(AVCodecContext& codec, AVStream* stream) {
    for (;;) {
      const int received = av().avcodec_receive_packet(&codec, packet.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (!check(received, "cannot encode")) return false;
      if (!write_packet(*packet, stream, codec)) return false;
    }
  }

  // A null frame tells the encoder that nothing more comes, and drain() then fetches what it had
  // kept back.
  bool encode(AVCodecContext& codec, AVStream* stream, AVFrame* frame) {
    if (!check(av().avcodec_send_frame(&codec, frame), "cannot encode")) return false;
    return drain(codec, stream);
  }

  void put_picture(std::int64_t at_ms, std::span<const std::uint32_t> pixels) {
    if (!ok()) return;
    // The encoder may still hold the previous picture's buffer; in that case the frame gets a new
    // one instead of changing it underneath.
    if (!check(av().av_frame_make_writable(picture.get()), "cannot make a picture")) return;
    if (format->pixels == AV_PIX_FMT_BGR0) {
      // 0xXXRRGGBB in memory, little-endian, is B, G, R, X: the format's own order.
      for (int y = 0; y < size.height; ++y) {
        // Row by row, as FFmpeg may pad its rows beyond the width.
        std::memcpy(picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0],
                    pixels.data() + static_cast<std::size_t>(y) * size.width,
                    sizeof(std::uint32_t) * size.width);
      }
    } else {
      rgb_to_yuv420(pixels, size.width, size.height,
                    {picture->data[0], picture->data[1], picture->data[2]},
                    {picture->linesize[0], picture->linesize[1], picture->linesize[2]});
    }
    picture->pts = at_ms;
    last_picture_ms = at_ms;
    encode(*video, video_stream, picture.get());
  }

  bool send_samples(std::span<const std::int16_t> samples) {
    // Unreferencing the frame at the end resets all of these fields, so each call sets them again.
    sound->format = format->samples;
    sound->sample_rate = format->sample_rate;
    sound->nb_samples = static_cast<int>(samples.size());
    av().av_channel_layout_default(&sound->ch_layout, 1);
    if (!check(av().av_frame_get_buffer(sound.get(), 0), "cannot make a sound frame")) return false;
    // Planar floats from -1 to 1, with a single plane for mono: -32768 becomes -1.0 and 16384
    // becomes 0.5.
    if (format->samples == AV_SAMPLE_FMT_FLTP) {
      auto* out = reinterpret_cast<float*>(sound->data[0]);
      for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<float>(samples[i]) / 32768.0F;
    } else {
      std::memcpy(sound->data[0], samples.data(), samples.size_bytes());
    }
    sound->pts = samples_sent;
    samples_sent += static_cast<std::int64_t>(samples.size());
    const bool sent = encode(*audio, audio_stream, sound.get());
    av().av_frame_unref(sound.get());
    return sent;
  }

  // Cuts the sound into frames of the encoder's size and keeps the rest for the next call: with
  // frames of 1024, 2500 samples send two and leave 452.
  void put_samples(std::span<const std::int16_t> samples) {
    if (!ok()) return;
    pending_samples.insert(pending_samples.end(), samples.begin(), samples.end());
    // An encoder that takes frames of any size says 0.
    const auto frame_size =
        static_cast<std::size_t>(audio->frame_size > 0 ? audio->frame_size : 4096);
    std::size_t at = 0;
    while (ok() && pending_samples.size() - at >= frame_size) {
      send_samples(std::span(pending_samples).subspan(at, frame_size));
      at += frame_size;
    }
    // Erased once after the loop, so that the remainder moves only once.
    pending_samples.erase(pending_samples.begin(),
                          pending_samples.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Flushes both encoders, then the held picture, the trailer and the file itself, and renames
  // last; any failure before that leaves a file already at `path` untouched.
  bool end(std::int64_t end_ms) {
    if (!ok()) return false;
    // The last frame may be shorter than the encoder's size, which is allowed only at the end.
    if (!pending_samples.empty() && !send_samples(pending_samples)) return false;
    pending_samples.clear();
    if (!encode(*audio, audio_stream, nullptr)) return false;
    if (!encode(*video, video_stream, nullptr)) return false;
    if (holding) {
      // No later picture gives the last one its duration, so the end does, with 1 ms as the least.
      held->duration = std::max<std::int64_t>(1, end_ms - held->pts);
      if (!mux(*held, *video, video_stream)) return false;
      holding = false;
    }
    if (!check(av().av_write_trailer(muxer), "cannot finish")) return false;
    av().avio_flush(io);
    // avio_flush() returns nothing; a failed write shows in the context's error field.
    if (io->error < 0) return check(io->error, "cannot write");
    // The bytes should be on the disk before the name points to them. EINVAL means that this kind
    // of file cannot be synced and is let pass.
    if (::fsync(fd) != 0 && errno != EINVAL) {
      fail(std::strerror(errno));
      return false;
    }
    // `fd` becomes -1 before the close, so the destructor does not close that number again even
    // when this fails.
    if (::close(std::exchange(fd, -1)) != 0) {
      fail(std::strerror(errno));
      return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
      fail(error.message());
      return false;
    }
    // From here on the destructor leaves the file alone.
    finished = true;
    return true;
  }
};

std::variant<std::unique_ptr<VideoFile>, std::string> VideoFile::create(
    const std::filesystem::path& path, VideoSize size) {
  const VideoFormat* format = format_of(path);
  if (!format) {
    return "cannot tell the video's format from " + path.string() + ": name it " +
           std::string(video_extensions());
  }
  std::error_code ignored;
  // Found out now, since the rename onto a folder would fail only after the whole video was
  // encoded.
  if (std::filesystem::is_directory(path, ignored)) {
    return "cannot write the video " + path.string() + ": it is a folder";
  }
  auto encoding = std::make_unique<Encoding>();
  encoding->format = format;
  encoding->size = size;
  encoding->path = path;
  // When this fails, `encoding` still has only null pointers, so destroying it calls nothing
  // through av().
  const auto library = load_ffmpeg();
  if (auto* error = std::get_if<std::string>(&library)) {
    return "cannot write the video: " + *error;
  }
  av().av_log_set_level(AV_LOG_ERROR);
  // The text of `failure` already begins with the path.
  if (!encoding->start()) return "cannot write the video " + *encoding->failure;
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<VideoFile>(new VideoFile(std::move(encoding)));
}

VideoFile::VideoFile(std::unique_ptr<Encoding> encoding) : encoding_(std::move(encoding)) {}
// Defaulted here because unique_ptr needs the complete Encoding to destroy it.
VideoFile::~VideoFile() = default;

std::uint32_t VideoFile::sample_rate() const {
  return static_cast<std::uint32_t>(encoding_->format->sample_rate);
}

void VideoFile::picture(std::uint64_t at_ms, std::span<const std::uint32_t> pixels) {
  encoding_->put_picture(static_cast<std::int64_t>(at_ms), pixels);
}

void VideoFile::audio(std::span<const std::int16_t> samples) {
  encoding_->put_samples(samples);
}

std::optional<std::string> VideoFile::finish(std::uint64_t end_ms) {
  if (encoding_->end(static_cast<std::int64_t>(end_ms))) return std::nullopt;
  return encoding_->failure;
}

}  // namespace glimtok::files
