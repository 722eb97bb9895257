/*
 * Supplies pictures by name, from a file under the bundle root if one loads, else drawn from
 * simple shapes. Results go into one process-wide cache under the full name. That cache has no
 * lock, so calls have to stay on one thread. Changing the root keeps pictures already cached, so
 * it should be set before the first lookup.
 */
#include "platform/maps/MAResourceImage.h"

#include <cmath>
#include <filesystem>
#include <map>

#include "platform/graphics/UIGraphics.h"

namespace {
// An empty root turns the file lookup off.
struct Cache {
  std::string root;
  std::map<std::string, Ref<UIImage>> images;
};

Cache& cache() {
  // Never deleted, so it stays usable while other statics are destroyed at exit.
  static auto* shared = new Cache;
  return *shared;
}

void fillCircle(CGContextRef c, double x, double y, double r, double red, double green,
                double blue) {
  CGContextSetRGBFillColor(c, red, green, blue, 1);
  CGContextFillEllipseInRect(c, {{x - r, y - r}, {2 * r, 2 * r}});
}

// A pin: a round head over a point that touches the bottom centre.
void drawPin(CGContextRef c) {
  CGContextSetRGBFillColor(c, 0.86, 0.16, 0.14, 1);
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, 5, 14);
  CGContextAddLineToPoint(c, 13, 38);
  CGContextAddLineToPoint(c, 21, 14);
  CGContextClosePath(c);
  CGContextFillPath(c);
  // The head spans y 2 to 22 and so hides the triangle's flat top edge at y 14.
  fillCircle(c, 13, 12, 10, 0.86, 0.16, 0.14);
  fillCircle(c, 13, 12, 4, 1, 1, 1);
}

void drawNode(CGContextRef c, double red, double green, double blue) {
  // The white disc of radius 11 shows as a ring 2 wide around the coloured one of radius 9.
  fillCircle(c, 12, 12, 11, 1, 1, 1);
  fillCircle(c, 12, 12, 9, red, green, blue);
}

// An arrow pointing up, the direction of travel before rotation.
void drawArrow(CGContextRef c) {
  fillCircle(c, 10, 10, 9, 1, 1, 1);
  CGContextSetRGBFillColor(c, 0.1, 0.45, 0.9, 1);
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, 10, 3);
  CGContextAddLineToPoint(c, 16, 16);
  // This point lies above the two tail corners at y 16 and gives the arrow its notch.
  CGContextAddLineToPoint(c, 10, 13);
  CGContextAddLineToPoint(c, 4, 16);
  CGContextClosePath(c);
  CGContextFillPath(c);
}
}  // namespace

void MAResourceImage::setBundleRoot(std::string root) {
  cache().root = std::move(root);
}

void MAResourceImage::resetForTesting() {
  cache() = Cache{};
}

Ref<UIImage> MAResourceImage::imageNamed(const std::string& name) {
  auto& shared = cache();
  auto found = shared.images.find(name);
  if (found != shared.images.end()) return found->second;
  Ref<UIImage> image;
  if (!shared.root.empty()) {
    // With an error code, a path that can't be examined counts as no file instead of throwing.
    std::error_code error;
    std::filesystem::path file = std::filesystem::path(shared.root) / (name + ".png");
    if (std::filesystem::is_regular_file(file, error))
      image = UIImage::imageWithContentsOfFile(file.string());
  }
  // Reached without a root, without a file, or when the file gave no image.
  if (image == nullptr) image = draw(name);
  // Stored even when null, so a name is not tried again until the cache is reset.
  shared.images[name] = image;
  return image;
}

Ref<UIImage> MAResourceImage::draw(const std::string& name) {
  // "AMap.bundle/images/redPin" becomes "redPin". Without a slash, npos + 1 wraps to 0 and the
  // whole name is kept.
  const std::string base = name.substr(name.rfind('/') + 1);
  // The drawing functions use fixed coordinates, so a size changed here needs them changed too:
  // the pin's tip at y 38 is the image's bottom edge.
  CGSize size = base == "redPin"           ? CGSize{26, 38}
                : base == "icon_direction" ? CGSize{20, 20}
                                           : CGSize{24, 24};
  // Not opaque, so the corners stay transparent; scale 0 means the screen's own scale.
  UIGraphicsBeginImageContextWithOptions(size, false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c != nullptr) {
    if (base == "redPin") {
      drawPin(c);
    } else if (base == "icon_nav_start") {
      drawNode(c, 0.13, 0.7, 0.3);
    } else if (base == "icon_nav_end") {
      drawNode(c, 0.86, 0.16, 0.14);
    } else if (base == "icon_nav_bus") {
      drawNode(c, 0.1, 0.45, 0.9);
    } else if (base == "icon_nav_rail") {
      drawNode(c, 0.5, 0.5, 0.55);
    } else {
      drawArrow(c);
    }
  }
  // Has to be taken before the context ends on the next line.
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}
