/*
 * Plays the part of the camera with files: a photo or recording comes from the device's own folder
 * when it holds a fitting file, and is generated otherwise. Both paths choose their source through
 * the same search, so the choice stays the same while the folder does. A recording is first put in
 * the capture folder under a fresh name, and its poster is then made from that finished file.
 */
#include "platform/photos/CameraCapture.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUUID.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/photos/CameraClipWriter.h"
#include "platform/photos/PHVideoPoster.h"

namespace fs = std::filesystem;

namespace {

// Lower case with the leading dot, to match the lowered extension that firstFile looks up.
const std::set<std::string>& imageExtensions() {
  static const std::set<std::string> extensions{".jpg",  ".jpeg", ".png", ".heic",
                                                ".heif", ".gif",  ".webp"};
  return extensions;
}

const std::set<std::string>& videoExtensions() {
  static const std::set<std::string> extensions{".mov", ".mp4", ".m4v"};
  return extensions;
}

constexpr double kPosterQuality = 0.8;

}  // namespace

std::string CameraCapture::deviceFolder() {
  const std::string home = NSHomeDirectory();
  return home.empty() ? "" : (fs::path(home) / "device" / "Camera").string();
}

std::string CameraCapture::captureFolder() {
  const std::string temporary = NSTemporaryDirectory();
  return temporary.empty() ? "" : (fs::path(temporary) / "capture").string();
}

std::string CameraCapture::firstFile(bool video) {
  const std::string folder = deviceFolder();
  if (folder.empty()) return "";
  const auto& wanted = video ? videoExtensions() : imageExtensions();
  std::vector<std::string> found;
  std::error_code error;
  // The error_code forms keep the walk from throwing: a missing or unreadable folder sets the
  // error and ends the loop, with nothing found.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    if (name.empty() || name.front() == '.' || !it->is_regular_file(ignored)) continue;
    if (wanted.count(ASCIIText::lowercased(it->path().extension().string())) != 0) {
      found.push_back(it->path().string());
    }
  }
  if (found.empty()) return "";
  // Directory order is unspecified, so the smallest path is taken to get a stable choice. The
  // comparison is by character, not by number: "IMG_10.jpg" comes before "IMG_2.jpg".
  return *std::min_element(found.begin(), found.end());
}

// Four coloured quarters, so that a turned or cut picture shows which way it went. Drawn once:
// twelve million pixels are worth keeping, and a picture is never changed once made.
Ref<UIImage> CameraCapture::testPicture() {
  static const Ref<UIImage> picture = drawTestPicture();
  return picture;
}

Ref<UIImage> CameraCapture::drawTestPicture() {
  const CGSize size{static_cast<double>(kTestPictureWidth),
                    static_cast<double>(kTestPictureHeight)};
  // Opaque and at scale 1, so one point is one pixel and the picture gets exactly the size asked
  // for.
  UIGraphicsBeginImageContextWithOptions(size, true, 1);
  CGContextRef context = UIGraphicsGetCurrentContext();
  const double halfWidth = size.width / 2;
  const double halfHeight = size.height / 2;
  const double colours[4][3] = {{0.9, 0.2, 0.2}, {0.2, 0.8, 0.3}, {0.2, 0.3, 0.9}, {0.9, 0.8, 0.2}};
  for (int quarter = 0; quarter < 4; ++quarter) {
    CGContextSetRGBFillColor(context, colours[quarter][0], colours[quarter][1], colours[quarter][2],
                             1);
    // The remainder picks the column and the quotient the row: quarter 2 gives column 0 and row 1,
    // a rectangle starting at (0, 1512).
    CGContextFillRect(context, CGRectMake((quarter % 2) * halfWidth, (quarter / 2) * halfHeight,
                                          halfWidth, halfHeight));
  }
  Ref<UIImage> picture = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return picture;
}

Ref<UIImage> CameraCapture::takePhoto() {
  const std::string file = firstFile(false);
  if (!file.empty()) {
    // A file that cannot be decoded falls through to the test picture; the next file is not tried.
    if (Ref<UIImage> image = UIImage::imageWithContentsOfFile(file)) return image;
  }
  return testPicture();
}

// A poster that cannot be made is skipped silently, and the recording still counts.
void CameraCapture::writePoster(const std::string& video) {
  Ref<UIImage> poster = PHVideoPoster::posterOfFile(video, CGSizeZero, 0);
  if (poster == nullptr) return;
  std::optional<ImageBytes> bytes = poster->JPEGRepresentation(kPosterQuality);
  if (!bytes) return;
  const std::string path = fs::path(video).replace_extension("largeThumbnail").string();
  AtomicFile::write(path,
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::string CameraCapture::recordVideo(double seconds, int width, int height) {
  const std::string folder = captureFolder();
  std::error_code error;
  // The comma drops the result of create_directories, which is false for a folder that already
  // exists; only the error code tells a failure.
  if (folder.empty() || (fs::create_directories(folder, error), error)) return "";
  const std::string source = firstFile(true);
  // A copy keeps its source's extension, since the container is not converted. The length and size
  // asked for matter only to a generated clip.
  const std::string extension = source.empty() ? ".MOV" : fs::path(source).extension().string();
  const std::string path = (fs::path(folder) / (NSUUID::UUID().UUIDString() + extension)).string();
  if (!source.empty()) {
    if (!fs::copy_file(source, path, error)) return "";
  } else if (!CameraClipWriter::write(path, seconds, width, height).empty()) {
    // A failed encoding can leave a partial file behind, so it is removed before the failure is
    // reported.
    fs::remove(path, error);
    return "";
  }
  writePoster(path);
  return path;
}
