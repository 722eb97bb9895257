// Encoded image bytes through header reading, format sniffing, decoding, orienting, scaling
// and re-encoding, under a small pixel cap so that a claimed size cannot stall the run.
#include "host/image/ZVImageFormat.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/UIImage.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {
constexpr long kPixelCap = 4'000'000;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ImageCodec::start();
  ImageCodec::setPixelCap(kPixelCap);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ImageBytes bytes(data, data + size);
  zv_imageFormat(bytes);
  auto source = ImageSource::open(bytes);
  if (source == nullptr) return 0;
  if (source->width() <= 0 || source->height() <= 0) fuzzFail("an image source without a size");
  source->decodedPixelsFor(source->width() / 2 + 1, source->height() / 2 + 1);
  auto image = UIImage::imageWithData(std::move(bytes));
  if (image == nullptr) return 0;
  auto upright = image->imageByOrientingUp();
  if (upright == nullptr) return 0;
  upright->imageByScalingToPixelSize(7, 5);
  upright->imageByCroppingToRect(CGRectMake(1, 1, 3, 3));
  upright->PNGRepresentation();
  return 0;
}
