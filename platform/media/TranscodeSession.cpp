/*
 * Converts a video file to H.264 and AAC in an MP4. run() chains the stages and stops at the first
 * that returns false, with the reason kept in error_. Each packet goes to decode() for its lane;
 * pictures are scaled and encoded directly, while sound is resampled and gathered in fifo_ until
 * it fills an encoder frame. Both lanes end in encode(), which writes to the one muxer, and both
 * measure time from origin_, which keeps sound and picture aligned. The result is built under a
 * temporary name and renamed only on success.
 */
#include "platform/media/TranscodeSession.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

constexpr int kAacDefaultRate = 44'100;

AVStream* firstStream(AVFormatContext& format, AVMediaType type) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    AVStream* stream = format.streams[i];
    if (type == AVMEDIA_TYPE_VIDEO ? ffmpeg::isVideoStream(*stream)
                                   : stream->codecpar->codec_type == type) {
      return stream;
    }
  }
  return nullptr;
}

// Prefers x264 by name and otherwise takes whichever H.264 encoder this FFmpeg offers; null means
// there is none.
const AVCodec* h264Encoder() {
  const AVCodec* codec = FFmpegLibrary::api().avcodec_find_encoder_by_name("libx264");
  return codec != nullptr ? codec : FFmpegLibrary::api().avcodec_find_encoder(AV_CODEC_ID_H264);
}

// The source's rate when AAC can carry it, else the common CD rate.
int aacSampleRate(const AVCodec& codec, int sourceRate) {
  // Without a list of supported rates the source's rate is used if it is positive. With a list,
  // only an exact match is kept.
  if (codec.supported_samplerates == nullptr) return sourceRate > 0 ? sourceRate : kAacDefaultRate;
  for (const int* rate = codec.supported_samplerates; *rate != 0; ++rate) {
    if (*rate == sourceRate) return sourceRate;
  }
  return kAacDefaultRate;
}

}  // namespace

// A constructor cannot return a failure, so the results of these allocations are checked at the
// start of openSource().
TranscodeSession::TranscodeSession(const VideoTranscodeOptions& options,
                                   const std::atomic<bool>& cancelled)
    : options_(options),
      cancelled_(cancelled),
      partialPath_(options.outputPath + ".partial"),
      packet_(FFmpegLibrary::api().av_packet_alloc()),
      encoded_(FFmpegLibrary::api().av_packet_alloc()),
      decoded_(FFmpegLibrary::api().av_frame_alloc()),
      scaled_(FFmpegLibrary::api().av_frame_alloc()) {}

VideoTranscodeResult TranscodeSession::run() {
  VideoTranscodeResult result;
  const bool done = openSource() && openOutput() && writeHeader() && pump() && finish();
  // Closing the muxer before the rename or the removal: both need the file closed.
  output_.reset();
  std::error_code ignored;
  if (done) {
    // The output path is first touched here, so a failed or cancelled run leaves a file that was
    // already there as it was.
    std::filesystem::rename(partialPath_, options_.outputPath, ignored);
    if (ignored) fail(MediaErrorCode::transcodeFailed, "cannot move the output into place");
  }
  // Tests error_ rather than done, so that a failed rename is also cleaned up and reported.
  if (error_) {
    std::filesystem::remove(partialPath_, ignored);
    result.error = error_;
    return result;
  }
  result.outputPath = options_.outputPath;
  // An unreadable size is reported as 0; the finished conversion still counts as a success.
  const auto size = std::filesystem::file_size(options_.outputPath, ignored);
  result.fileSize = ignored ? 0 : static_cast<std::int64_t>(size);
  result.plan = plan_;
  return result;
}

// Keeps the first error, which is closest to the cause, and returns false so that callers can fail
// and return in one statement.
bool TranscodeSession::fail(MediaErrorCode code, std::string message) {
  if (!error_) error_ = {code, std::move(message)};
  return false;
}

// FFmpeg signals errors with negative values; zero and positive results pass.
bool TranscodeSession::check(int status, const char* what) {
  if (status >= 0) return true;
  return fail(MediaErrorCode::transcodeFailed,
              std::string(what) + ": " + ffmpeg::errorText(status));
}

// Opens the source and settles the plan, which addVideoEncoder() needs for its size, frame rate
// and bit rate. A missing video track ends the run, while missing sound does not.
bool TranscodeSession::openSource() {
  if (!packet_ || !encoded_ || !decoded_ || !scaled_)
    return fail(MediaErrorCode::transcodeFailed, "out of memory");
  if (options_.outputPath.empty()) {
    return fail(MediaErrorCode::invalidArgument, "no output path");
  }
  input_ = ffmpeg::openInput(options_.sourcePath, error_);
  if (!input_) return false;
  video_.source = firstStream(*input_, AVMEDIA_TYPE_VIDEO);
  if (video_.source == nullptr)
    return fail(MediaErrorCode::noVideoTrack, "the source has no video");
  audio_.source = firstStream(*input_, AVMEDIA_TYPE_AUDIO);
  const AVRational sourceRate = ffmpeg::frameRateOf(*video_.source);
  plan_ = VideoTranscoder::plan(options_, {sourceRate.num, sourceRate.den}, error_);
  if (error_) return false;
  // In microseconds. Both lanes subtract the same start, so an offset between sound and picture
  // survives while the output begins near zero.
  if (input_->start_time != AV_NOPTS_VALUE) origin_ = input_->start_time;
  // A source whose audio cannot be decoded still gives a silent video.
  if (audio_.source != nullptr && !openDecoder(audio_)) {
    // A null source is how the later stages know to leave sound out.
    audio_.source = nullptr;
    // fail() has recorded the decoder's error, and run() treats any recorded error as a failed
    // conversion, so it must be cleared here.
    error_ = {};
  }
  return openDecoder(video_);
}

bool TranscodeSession::openDecoder(Lane& lane) {
  const AVCodec* codec = FFmpegLibrary::api().avcodec_find_decoder(lane.source->codecpar->codec_id);
  if (codec == nullptr) return fail(MediaErrorCode::codecUnavailable, "no decoder for the source");
  lane.decoder.reset(FFmpegLibrary::api().avcodec_alloc_context3(codec));
  if (!lane.decoder) return fail(MediaErrorCode::transcodeFailed, "out of memory");
  if (!check(FFmpegLibrary::api().avcodec_parameters_to_context(lane.decoder.get(),
                                                                lane.source->codecpar),
             "decoder parameters")) {
    return false;
  }
  // Tells the decoder the unit of the packet timestamps, which it needs to work out frame times.
  lane.decoder->pkt_timebase = lane.source->time_base;
  // Zero lets FFmpeg choose the number of threads.
  lane.decoder->thread_count = 0;
  return check(FFmpegLibrary::api().avcodec_open2(lane.decoder.get(), codec, nullptr),
               "cannot open the decoder");
}

// The muxer comes first because the encoders read its flags and add streams to it. The file is
// opened last, so an encoder that cannot start leaves no file behind.
bool TranscodeSession::openOutput() {
  AVFormatContext* raw = nullptr;
  const std::string url = "file:" + partialPath_;
  // The format is named outright, since the ".partial" ending does not reveal it.
  if (!check(FFmpegLibrary::api().avformat_alloc_output_context2(&raw, nullptr, "mp4", url.c_str()),
             "mp4 muxer")) {
    return false;
  }
  output_.reset(raw);
  if (!addVideoEncoder()) return false;
  if (audio_.source != nullptr && !addAudioEncoder()) return false;
  if (FFmpegLibrary::api().avio_open(&output_->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) {
    return fail(MediaErrorCode::transcodeFailed, "cannot write " + options_.outputPath);
  }
  return true;
}

bool TranscodeSession::addVideoEncoder() {
  const AVCodec* codec = h264Encoder();
  if (codec == nullptr) return fail(MediaErrorCode::codecUnavailable, "no H.264 encoder");
  video_.encoder.reset(FFmpegLibrary::api().avcodec_alloc_context3(codec));
  if (!video_.encoder) return fail(MediaErrorCode::transcodeFailed, "out of memory");
  AVCodecContext& encoder = *video_.encoder;
  encoder.width = plan_.width;
  encoder.height = plan_.height;
  encoder.pix_fmt = AV_PIX_FMT_YUV420P;
  encoder.framerate = {plan_.frameRate.num, plan_.frameRate.den};
  // One tick is one frame, so timestamps are plain frame numbers: at 30 frames per second the time
  // base is 1/30.
  encoder.time_base = av_inv_q(encoder.framerate);
  encoder.bit_rate = plan_.bitRate;
  encoder.sample_aspect_ratio = video_.decoder->sample_aspect_ratio;
  encoder.thread_count = 0;
  // MP4 keeps the codec headers once in the file's header rather than in the packets; the flag
  // only works when set before the encoder is opened.
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  // The dictionary is freed whether or not the encoder opened, since options it did not recognise
  // remain in it.
  FFmpegLibrary::api().av_dict_set(&settings, "preset", options_.preset.c_str(), 0);
  const int opened = FFmpegLibrary::api().avcodec_open2(&encoder, codec, &settings);
  FFmpegLibrary::api().av_dict_free(&settings);
  if (opened < 0) {
    return fail(MediaErrorCode::codecUnavailable,
                "cannot open the H.264 encoder: " + ffmpeg::errorText(opened));
  }
  if (!addOutputStream(video_)) return false;
  video_.output->avg_frame_rate = encoder.framerate;
  // The picture is scaled as stored; the display matrix still says how to turn it.
  if (const int32_t* matrix = ffmpeg::displayMatrixOf(*video_.source)) {
    // The matrix is three by three 32-bit integers, 36 bytes in all.
    constexpr size_t kSize = 9 * sizeof(int32_t);
    uint8_t* copy = FFmpegLibrary::api().av_stream_new_side_data(video_.output,
                                                                 AV_PKT_DATA_DISPLAYMATRIX, kSize);
    if (copy == nullptr) return fail(MediaErrorCode::transcodeFailed, "out of memory");
    std::memcpy(copy, matrix, kSize);
  }
  // One picture buffer serves the whole run; its format and size must be known before memory is
  // allocated for it.
  scaled_->format = encoder.pix_fmt;
  scaled_->width = encoder.width;
  scaled_->height = encoder.height;
  return check(FFmpegLibrary::api().av_frame_get_buffer(scaled_.get(), 0), "picture buffer");
}

bool TranscodeSession::addAudioEncoder() {
  const AVCodec* codec = FFmpegLibrary::api().avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) return fail(MediaErrorCode::codecUnavailable, "no AAC encoder");
  audio_.encoder.reset(FFmpegLibrary::api().avcodec_alloc_context3(codec));
  if (!audio_.encoder) return fail(MediaErrorCode::transcodeFailed, "out of memory");
  AVCodecContext& encoder = *audio_.encoder;
  encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
  encoder.sample_rate = aacSampleRate(*codec, audio_.decoder->sample_rate);
  // A source with six channels becomes stereo and mono stays mono; the lower bound covers a
  // decoder that reports no channels.
  FFmpegLibrary::api().av_channel_layout_default(
      &encoder.ch_layout, std::clamp(audio_.decoder->ch_layout.nb_channels, 1, 2));
  // Keeps the requested rate between 8000 and 512000 bits per second, so a request for 1000000
  // becomes 512000.
  encoder.bit_rate = static_cast<std::int64_t>(std::clamp(options_.audioBitRate, 8e3, 512e3));
  // One tick is one sample, which lets nextAudioSample_ serve directly as a timestamp.
  encoder.time_base = {1, encoder.sample_rate};
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (!check(FFmpegLibrary::api().avcodec_open2(&encoder, codec, nullptr),
             "cannot open the AAC encoder"))
    return false;
  // Decoded frames rarely match the encoder's frame size, so samples are regrouped here. The size
  // is known only after the encoder is opened; it is just the starting room, as the FIFO grows
  // when written to.
  fifo_.reset(
      FFmpegLibrary::api().av_audio_fifo_alloc(encoder.sample_fmt, encoder.ch_layout.nb_channels,
                                               encoder.frame_size > 0 ? encoder.frame_size : 1024));
  if (!fifo_) return fail(MediaErrorCode::transcodeFailed, "out of memory");
  return addOutputStream(audio_);
}

// The encoder must already be open, because its final parameters, including the global header, are
// copied into the stream.
bool TranscodeSession::addOutputStream(Lane& lane) {
  lane.output = FFmpegLibrary::api().avformat_new_stream(output_.get(), nullptr);
  if (lane.output == nullptr) return fail(MediaErrorCode::transcodeFailed, "out of memory");
  // Only a request: writing the header may replace it, which is why encode() rescales each packet.
  lane.output->time_base = lane.encoder->time_base;
  return check(FFmpegLibrary::api().avcodec_parameters_from_context(lane.output->codecpar,
                                                                    lane.encoder.get()),
               "stream parameters");
}

// Needs both streams in place and the file open. After this the streams' time bases are fixed.
bool TranscodeSession::writeHeader() {
  AVDictionary* settings = nullptr;
  // The index goes first so that players can start before the whole file has arrived.
  FFmpegLibrary::api().av_dict_set(&settings, "movflags", "+faststart", 0);
  const int written = FFmpegLibrary::api().avformat_write_header(output_.get(), &settings);
  FFmpegLibrary::api().av_dict_free(&settings);
  return check(written, "cannot write the header");
}

// Feeds packets to their lanes until the source ends; packets of other streams are read and
// discarded.
bool TranscodeSession::pump() {
  for (;;) {
    // Checked before each packet, so a cancel takes effect once the current packet has been worked
    // through.
    if (cancelled_) return fail(MediaErrorCode::cancelled, "cancelled");
    const int read = FFmpegLibrary::api().av_read_frame(input_.get(), packet_.get());
    if (read == AVERROR_EOF) break;
    // A damaged tail ends the video where it breaks, as players do.
    if (read < 0) break;
    bool ok = true;
    if (packet_->stream_index == video_.source->index) {
      ok = decode(video_, packet_.get());
    } else if (audio_.source != nullptr && packet_->stream_index == audio_.source->index) {
      ok = decode(audio_, packet_.get());
    }
    // Released before the result is tested, so a failing packet is let go as well.
    FFmpegLibrary::api().av_packet_unref(packet_.get());
    if (!ok) return false;
  }
  // Null packets empty the decoders of frames they still hold. The encoders are emptied later, in
  // finish().
  return decode(video_, nullptr) && (audio_.source == nullptr || decode(audio_, nullptr));
}

// One packet may yield no frame, one or several, so frames are taken until the decoder asks for
// more input or reports its end. A null packet starts draining.
bool TranscodeSession::decode(Lane& lane, const AVPacket* packet) {
  const int sent = FFmpegLibrary::api().avcodec_send_packet(lane.decoder.get(), packet);
  // Damaged packets are skipped; the decoder picks up at the next good one.
  if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF) {
    return check(sent, "decoding");
  }
  for (;;) {
    const int received =
        FFmpegLibrary::api().avcodec_receive_frame(lane.decoder.get(), decoded_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received == AVERROR_INVALIDDATA) continue;
    if (!check(received, "decoding")) return false;
    // The lane's address tells picture from sound; the frame is released afterwards whether or not
    // it was accepted.
    const bool ok = &lane == &video_ ? takeVideoFrame(*decoded_) : takeAudioFrame(decoded_.get());
    FFmpegLibrary::api().av_frame_unref(decoded_.get());
    if (!ok) return false;
  }
}

// Converts the common start into the stream's unit before subtracting. With a start of 1.5 s and a
// 1/90000 time base that is 135000, so timestamp 180000 becomes 45000, or 0.5 s.
std::int64_t TranscodeSession::sinceOrigin(const AVStream& stream, std::int64_t timestamp) const {
  return timestamp - FFmpegLibrary::api().av_rescale_q(origin_, AV_TIME_BASE_Q, stream.time_base);
}

// Frames land on the output's frame grid; those that fall on a slot already taken are
// dropped, which is how a lower frame rate is reached.
bool TranscodeSession::takeVideoFrame(AVFrame& frame) {
  // A picture without a timestamp takes the next free slot.
  std::int64_t index = nextVideoIndex_;
  if (frame.best_effort_timestamp != AV_NOPTS_VALUE) {
    const AVRational grid = av_inv_q(video_.encoder->framerate);
    // Going from 60 to 30 frames per second, frames 0 to 4 fall at 0, 0.5, 1, 1.5 and 2 and round
    // to 0, 1, 1, 2 and 2, so the third and fifth are dropped. Going from 15 to 30 uses slots 0, 2
    // and 4; gaps are left, not filled with copies.
    index = FFmpegLibrary::api().av_rescale_q_rnd(
        sinceOrigin(*video_.source, frame.best_effort_timestamp), video_.source->time_base, grid,
        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
  }
  if (index < nextVideoIndex_) return true;
  // The call reuses the old scaler or frees it and makes a new one when the picture's size or
  // format changes. release() hands it over first, so that it is not freed twice.
  scaler_.reset(FFmpegLibrary::api().sws_getCachedContext(
      scaler_.release(), frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
      scaled_->width, scaled_->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scaler_) return fail(MediaErrorCode::transcodeFailed, "cannot scale the picture");
  // The encoder may still hold references to earlier pictures in this buffer; this gives a
  // separate copy when it does, so they are not overwritten.
  if (!check(FFmpegLibrary::api().av_frame_make_writable(scaled_.get()), "picture buffer"))
    return false;
  FFmpegLibrary::api().sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height,
                                 scaled_->data, scaled_->linesize);
  scaled_->pts = index;
  nextVideoIndex_ = index + 1;
  ++videoFramesWritten_;
  return encode(video_, scaled_.get());
}

// Resamples one frame into the FIFO. A null frame fetches what the resampler still holds, and is
// allowed only once a resampler exists, because creating one reads the frame's format.
bool TranscodeSession::takeAudioFrame(AVFrame* frame) {
  AVCodecContext& encoder = *audio_.encoder;
  // A negative value means that the sound has not started. The first frame sets the start: 0.25 s
  // after the origin at 48000 Hz gives sample 12000, and a start before the origin becomes 0. From
  // then on only encoded samples move the count.
  if (nextAudioSample_ < 0) {
    const std::int64_t start = frame != nullptr && frame->best_effort_timestamp != AV_NOPTS_VALUE
                                   ? sinceOrigin(*audio_.source, frame->best_effort_timestamp)
                                   : 0;
    nextAudioSample_ = std::max<std::int64_t>(
        0, FFmpegLibrary::api().av_rescale_q(start, audio_.source->time_base, encoder.time_base));
  }
  // Built from the first decoded frame, whose format, rate and layout are those actually
  // delivered.
  if (!resampler_) {
    SwrContext* raw = nullptr;
    if (FFmpegLibrary::api().swr_alloc_set_opts2(
            &raw, &encoder.ch_layout, encoder.sample_fmt, encoder.sample_rate, &frame->ch_layout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
        FFmpegLibrary::api().swr_init(raw) < 0) {
      FFmpegLibrary::api().swr_free(&raw);
      return fail(MediaErrorCode::transcodeFailed, "cannot convert the sound");
    }
    resampler_.reset(raw);
  }
  // Only the format, rate and layout are set; the converter allocates the samples to fit its
  // output.
  ffmpeg::Frame converted(FFmpegLibrary::api().av_frame_alloc());
  if (!converted) return fail(MediaErrorCode::transcodeFailed, "out of memory");
  converted->format = encoder.sample_fmt;
  converted->sample_rate = encoder.sample_rate;
  if (!check(FFmpegLibrary::api().av_channel_layout_copy(&converted->ch_layout, &encoder.ch_layout),
             "sound layout") ||
      !check(FFmpegLibrary::api().swr_convert_frame(resampler_.get(), converted.get(), frame),
             "sound conversion")) {
    return false;
  }
  // The resampler may hold samples back and return none, in which case there is nothing to store.
  if (converted->nb_samples > 0 &&
      FFmpegLibrary::api().av_audio_fifo_write(fifo_.get(),
                                               reinterpret_cast<void**>(converted->extended_data),
                                               converted->nb_samples) < converted->nb_samples) {
    return fail(MediaErrorCode::transcodeFailed, "out of memory");
  }
  return drainAudioFifo(false);
}

// Encodes whole frames and, when all is set, the short remainder too. With 2500 samples and a
// frame size of 1024, two frames go out and 452 samples stay until the final call. Only the last
// frame may be short, so all is for the end of the sound.
bool TranscodeSession::drainAudioFifo(bool all) {
  AVCodecContext& encoder = *audio_.encoder;
  const int frameSize = encoder.frame_size > 0 ? encoder.frame_size : 1024;
  while (FFmpegLibrary::api().av_audio_fifo_size(fifo_.get()) >= frameSize ||
         (all && FFmpegLibrary::api().av_audio_fifo_size(fifo_.get()) > 0)) {
    ffmpeg::Frame chunk(FFmpegLibrary::api().av_frame_alloc());
    if (!chunk) return fail(MediaErrorCode::transcodeFailed, "out of memory");
    chunk->nb_samples = std::min(frameSize, FFmpegLibrary::api().av_audio_fifo_size(fifo_.get()));
    chunk->format = encoder.sample_fmt;
    chunk->sample_rate = encoder.sample_rate;
    if (!check(FFmpegLibrary::api().av_channel_layout_copy(&chunk->ch_layout, &encoder.ch_layout),
               "sound layout") ||
        !check(FFmpegLibrary::api().av_frame_get_buffer(chunk.get(), 0), "sound buffer")) {
      return false;
    }
    FFmpegLibrary::api().av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(chunk->data),
                                            chunk->nb_samples);
    chunk->pts = nextAudioSample_;
    nextAudioSample_ += chunk->nb_samples;
    if (!encode(audio_, chunk.get())) return false;
  }
  return true;
}

// Sends one frame and writes whatever packets are ready, which may be none while the encoder looks
// ahead. A null frame makes it give up everything it still holds.
bool TranscodeSession::encode(Lane& lane, AVFrame* frame) {
  const int sent = FFmpegLibrary::api().avcodec_send_frame(lane.encoder.get(), frame);
  if (sent < 0 && sent != AVERROR_EOF) return check(sent, "encoding");
  for (;;) {
    const int received =
        FFmpegLibrary::api().avcodec_receive_packet(lane.encoder.get(), encoded_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (!check(received, "encoding")) return false;
    // Without it the last picture gets no time and players read a frame rate slightly high.
    if (encoded_->duration == 0 && &lane == &video_) encoded_->duration = 1;
    // Converts from the encoder's unit to the one the muxer chose: picture 3 at 1/30 becomes 1536
    // at 1/15360.
    FFmpegLibrary::api().av_packet_rescale_ts(encoded_.get(), lane.encoder->time_base,
                                              lane.output->time_base);
    encoded_->stream_index = lane.output->index;
    // The muxer takes over the packet's data and leaves encoded_ blank for the next round; it also
    // orders the two streams by time.
    if (!check(FFmpegLibrary::api().av_interleaved_write_frame(output_.get(), encoded_.get()),
               "writing"))
      return false;
  }
}

// Empties each stage in the order the data flows: the video encoder, then the resampler, the FIFO
// and the audio encoder. The trailer comes last, since no packet can follow it.
bool TranscodeSession::finish() {
  if (videoFramesWritten_ == 0) {
    return fail(MediaErrorCode::unreadable, "no picture of the source could be decoded");
  }
  if (!encode(video_, nullptr)) return false;
  // Without a resampler no sound frame was ever converted, so there is nothing to flush.
  if (audio_.source != nullptr && resampler_) {
    if (!takeAudioFrame(nullptr) || !drainAudioFifo(true) || !encode(audio_, nullptr)) {
      return false;
    }
  }
  return check(FFmpegLibrary::api().av_write_trailer(output_.get()), "cannot finish the file");
}
