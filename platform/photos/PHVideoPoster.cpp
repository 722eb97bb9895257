/*
 * Makes a still picture from a video: decodes until one frame comes out, converts it to RGB at its
 * final size and turns it upright. The display matrix is read before scaling, because a quarter
 * turn changes which target side each stored side must fit. The FFmpeg objects live in one owner
 * for the whole call, and a failure at any step gives null.
 */
#include "platform/photos/PHVideoPoster.h"

#include <vector>

#include "platform/graphics/VipsLibrary.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MediaAsset.h"
#include "platform/photos/PHImageManager.h"

namespace {

// Frames read before giving up on a video that decodes nothing.
constexpr int kMaxPackets = 600;

// Owns the FFmpeg objects. Members are filled one by one and null ones are skipped on destruction,
// so a return halfway through openVideo releases just what exists.
struct Input {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~Input() {
    const auto& ff = FFmpegLibrary::api();
    if (frame != nullptr) ff.av_frame_free(&frame);
    if (packet != nullptr) ff.av_packet_free(&packet);
    if (codec != nullptr) ff.avcodec_free_context(&codec);
    if (format != nullptr) ff.avformat_close_input(&format);
  }
};

// Opens the file's best video stream for decoding; -1 on failure.
int openVideo(const std::string& path, Input& input) {
  const auto& ff = FFmpegLibrary::api();
  if (ff.avformat_open_input(&input.format, path.c_str(), nullptr, nullptr) < 0) return -1;
  if (ff.avformat_find_stream_info(input.format, nullptr) < 0) return -1;
  // The first video stream in file order decides: if its decoder is missing or does not open,
  // later streams are not tried.
  for (unsigned i = 0; i < input.format->nb_streams; ++i) {
    const AVCodecParameters* parameters = input.format->streams[i]->codecpar;
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    const AVCodec* decoder = ff.avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) return -1;
    input.codec = ff.avcodec_alloc_context3(decoder);
    if (input.codec == nullptr || ff.avcodec_parameters_to_context(input.codec, parameters) < 0 ||
        ff.avcodec_open2(input.codec, decoder, nullptr) < 0) {
      return -1;
    }
    input.packet = ff.av_packet_alloc();
    input.frame = ff.av_frame_alloc();
    return input.packet != nullptr && input.frame != nullptr ? static_cast<int>(i) : -1;
  }
  return -1;
}

bool firstFrame(Input& input, int stream) {
  const auto& ff = FFmpegLibrary::api();
  // Packets of other streams, such as audio, count towards the limit as well.
  for (int read = 0; read < kMaxPackets && ff.av_read_frame(input.format, input.packet) >= 0;
       ++read) {
    const bool ours = input.packet->stream_index == stream;
    const int sent = ours ? ff.avcodec_send_packet(input.codec, input.packet) : -1;
    // Each packet read holds a reference that must be dropped before the next read, even when it
    // belongs to another stream.
    ff.av_packet_unref(input.packet);
    if (sent >= 0 && ff.avcodec_receive_frame(input.codec, input.frame) >= 0) return true;
  }
  // A null packet tells the decoder that the input has ended, so it hands over frames it was
  // holding back. A very short video may give its only frame here.
  ff.avcodec_send_packet(input.codec, nullptr);
  return ff.avcodec_receive_frame(input.codec, input.frame) >= 0;
}

VipsImageRef toRGB(const AVFrame* frame, long width, long height) {
  const auto& ff = FFmpegLibrary::api();
  SwsContext* scaler = ff.sws_getCachedContext(
      nullptr, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
      static_cast<int>(width), static_cast<int>(height), AV_PIX_FMT_RGB24, SWS_AREA, nullptr,
      nullptr, nullptr);
  if (scaler == nullptr) return nullptr;
  // Three bytes a pixel with no padding between rows: 100 by 50 takes 15000 bytes, with a stride
  // of 300.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
  int strides[4] = {static_cast<int>(width) * 3, 0, 0, 0};
  const int rows =
      ff.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  ff.sws_freeContext(scaler);
  if (rows != height) return nullptr;
  // The pixels are copied, so the buffer may go when this returns.
  return ImageCodec::adopt(VipsLibrary::api().vips_image_new_from_memory_copy(
      rgb.data(), rgb.size(), static_cast<int>(width), static_cast<int>(height), 3,
      VIPS_FORMAT_UCHAR));
}

// Clockwise quarter turns of a display matrix (the four the device records).
int quarterTurns(const CGAffineTransform& t) {
  // With x' = ax + cy and y' = bx + dy, the matrix 0, 1, -1, 0 sends the stored right edge to the
  // bottom, one clockwise turn. Mirrored or slanted matrices match no case and count as unturned.
  if (t.a == 0 && t.b > 0 && t.c < 0 && t.d == 0) return 1;
  if (t.a < 0 && t.b == 0 && t.c == 0 && t.d < 0) return 2;
  if (t.a == 0 && t.b < 0 && t.c > 0 && t.d == 0) return 3;
  return 0;
}

}  // namespace

Ref<UIImage> PHVideoPoster::posterOfFile(const std::string& path, CGSize target, long contentMode) {
  if (FFmpegLibrary::load() == nullptr || !ImageCodec::start()) return nullptr;
  Ref<MediaAsset> asset = MediaAsset::assetWithPath(path);
  Ref<MediaAssetTrack> track = asset != nullptr ? asset->firstTrack(MediaType::video) : nullptr;
  if (track == nullptr) return nullptr;
  const int turns = quarterTurns(track->preferredTransform());
  Input input;
  const int stream = openVideo(path, input);
  if (stream < 0 || !firstFrame(input, stream)) return nullptr;
  const AVFrame* frame = input.frame;
  // Checked before any RGB buffer is allocated. The product is taken as long because 50000 by
  // 50000 exceeds a 32-bit int.
  if (frame->width <= 0 || frame->height <= 0 ||
      static_cast<long>(frame->width) * frame->height > ImageCodec::pixelCap()) {
    return nullptr;
  }
  // The target is for the upright picture; a quarter turn swaps the stored sides.
  const CGSize stored = turns % 2 == 1 ? CGSize{target.height, target.width} : target;
  const auto [width, height] =
      PHImageManager::fittedSize(frame->width, frame->height, stored, contentMode);
  VipsImageRef pixels = toRGB(frame, width, height);
  if (!pixels) return nullptr;
  Ref<UIImage> image = UIImage::imageWithPixels(pixels);
  return turns == 0 || image == nullptr ? image : image->imageByRotatingQuarterTurns(turns);
}
