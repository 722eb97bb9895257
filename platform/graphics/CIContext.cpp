/*
 * Re-encodes picture bytes as an upright JPEG and splices the source's ICC profile into it. The
 * picture is opened with libvips, checked against the pixel cap, turned and encoded; the profile
 * is then read from the opened picture and cut into numbered APP2 segments. libvips errors met
 * here are cleared before returning.
 */
#include "platform/graphics/CIContext.h"

#include <algorithm>

#include "platform/graphics/VipsLibrary.h"

namespace {

// Written with its terminating zero, 12 bytes in all; the sequence number and the count complete
// the 14-byte header.
constexpr char kICCName[] = "ICC_PROFILE";
// Payload room of one APP2 segment: 65,535 less the length field and the 14-byte header.
constexpr std::size_t kICCChunk = 65'519;
// The sequence number and the count take one byte each.
constexpr std::size_t kMaxICCChunks = 255;

// The blob still belongs to the image, so its bytes are copied. A picture without a profile gives
// an empty result, which leaves the JPEG unchanged.
ImageBytes iccProfileOf(VipsImage* image) {
  const void* data = nullptr;
  size_t length = 0;
  if (VipsLibrary::api().vips_image_get_blob(image, VIPS_META_ICC_NAME, &data, &length) != 0) {
    ImageCodec::clearError();
    return {};
  }
  const auto* begin = static_cast<const std::uint8_t*>(data);
  return ImageBytes(begin, begin + length);
}

// Where the APP2 segments go: after SOI and, when present, the JFIF APP0 segment.
std::size_t insertionPoint(const ImageBytes& jpeg) {
  std::size_t at = 2;
  if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) {
    // The segment length counts its own two bytes but not the marker, so it is added to offset 4:
    // a length of 16 ends at 20. The minimum keeps a truncated file in range.
    at = std::min(jpeg.size(), 4 + (static_cast<std::size_t>(jpeg[4]) << 8 | jpeg[5]));
  }
  return at;
}

}  // namespace

std::optional<ImageBytes> CIContext::JPEGWithICCProfile(const ImageBytes& jpeg,
                                                        const ImageBytes& profile) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  // Rounds up: a 70,000-byte profile needs two segments, of 65,519 and 4,481 bytes.
  const std::size_t chunks = (profile.size() + kICCChunk - 1) / kICCChunk;
  if (profile.empty() || chunks > kMaxICCChunks) return jpeg;
  ImageBytes segments;
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::size_t begin = i * kICCChunk;
    const std::size_t size = std::min(kICCChunk, profile.size() - begin);
    // Includes the length field itself, so a full chunk gives exactly 65,535, the most two bytes
    // can hold.
    const std::size_t length = 2 + sizeof kICCName + 2 + size;
    segments.insert(segments.end(), {0xFF, 0xE2, static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length & 0xFF)});
    segments.insert(segments.end(), kICCName, kICCName + sizeof kICCName);
    // Sequence numbers start at 1, not 0.
    segments.push_back(static_cast<std::uint8_t>(i + 1));
    segments.push_back(static_cast<std::uint8_t>(chunks));
    segments.insert(segments.end(), profile.begin() + begin, profile.begin() + begin + size);
  }
  ImageBytes out(jpeg.begin(), jpeg.begin() + insertionPoint(jpeg));
  out.insert(out.end(), segments.begin(), segments.end());
  out.insert(out.end(), jpeg.begin() + insertionPoint(jpeg), jpeg.end());
  return out;
}

std::optional<ImageBytes> CIContext::JPEGRepresentationOfImageData(const ImageBytes& data) {
  if (data.empty() || !ImageCodec::start()) return std::nullopt;
  const VipsLibrary& vips = VipsLibrary::api();
  VipsImageRef image =
      ImageCodec::adopt(vips.vips_image_new_from_buffer(data.data(), data.size(), "", nullptr));
  if (image == nullptr) {
    ImageCodec::clearError();
    return std::nullopt;
  }
  const long pixels = static_cast<long>(vips.vips_image_get_width(image.get())) *
                      vips.vips_image_get_height(image.get());
  // Checked from the dimensions before the steps that work on the pixels.
  if (pixels > ImageCodec::pixelCap()) return std::nullopt;
  // The orientation tag does not survive encoding, so the rotation has to be applied to the
  // pixels.
  VipsImage* upright = nullptr;
  if (vips.vips_autorot(image.get(), &upright, nullptr) != 0) {
    ImageCodec::clearError();
    return std::nullopt;
  }
  VipsImageRef turned = ImageCodec::adopt(upright);
  const std::optional<ImageBytes> jpeg = ImageCodec::encodeJPEG(turned.get(), kDefaultJPEGQuality);
  if (!jpeg) return std::nullopt;
  return JPEGWithICCProfile(*jpeg, iccProfileOf(image.get()));
}
