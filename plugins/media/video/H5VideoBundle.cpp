/*
 * Looks a name up in a fixed table of canvas sizes and drawing functions, and runs the function in
 * a new image context. The shared setup gives white fill and stroke and a 3-point line, so the
 * drawing functions only lay down shapes. Images are not cached: asking twice draws twice, so a
 * caller that needs one often should keep it.
 */
#include "plugins/media/video/H5VideoBundle.h"

#include <array>
#include <map>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"

namespace {

// The icons' coordinates are fixed points around a centre of (22, 22); changing this value alone
// would resize the canvas but not the drawings.
constexpr double kSide = 44;

using Drawing = void (*)(CGContextRef);

Ref<UIImage> draw(CGSize size, Drawing drawing) {
  // The context is not opaque, so the area around a shape stays transparent.
  UIGraphicsBeginImageContextWithOptions(size, false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return nullptr;
  CGContextSetRGBFillColor(c, 1, 1, 1, 1);
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
  CGContextSetLineWidth(c, 3);
  drawing(c);
  // The image has to be taken before the context is ended, because ending it removes it as the
  // current one.
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

void polygon(CGContextRef c, std::initializer_list<CGPoint> points) {
  bool first = true;
  for (const CGPoint p : points) {
    if (first) {
      CGContextMoveToPoint(c, p.x, p.y);
    } else {
      CGContextAddLineToPoint(c, p.x, p.y);
    }
    first = false;
  }
  // Closing the path joins the last point to the first, so callers list each corner once.
  CGContextClosePath(c);
  CGContextFillPath(c);
}

void speaker(CGContextRef c) {
  polygon(c, {{8, 17}, {15, 17}, {24, 9}, {24, 35}, {15, 27}, {8, 27}});
}

void play(CGContextRef c) {
  polygon(c, {{13, 9}, {35, 22}, {13, 35}});
}

void pause(CGContextRef c) {
  CGContextFillRect(c, {{12, 10}, {7, 24}});
  CGContextFillRect(c, {{25, 10}, {7, 24}});
}

void sound(CGContextRef c) {
  speaker(c);
  // Both arcs open to the right, 0.8 radians (about 46 degrees) above and below the horizontal.
  // Each is stroked before the next is added, since an arc added to an open path is joined to it
  // by a straight line.
  CGContextAddArc(c, 24, 22, 7, -0.8, 0.8, 0);
  CGContextStrokePath(c);
  CGContextAddArc(c, 24, 22, 13, -0.8, 0.8, 0);
  CGContextStrokePath(c);
}

void muted(CGContextRef c) {
  speaker(c);
  // Each move starts a new subpath, so one stroke draws the two crossing lines without linking
  // them.
  CGContextMoveToPoint(c, 28, 16);
  CGContextAddLineToPoint(c, 38, 28);
  CGContextMoveToPoint(c, 38, 16);
  CGContextAddLineToPoint(c, 28, 28);
  CGContextStrokePath(c);
}

void thumb(CGContextRef c) {
  CGContextFillEllipseInRect(c, {{1, 1}, {14, 14}});
}

// Four corner brackets, pointing out of the square or into it.
void corners(CGContextRef c, bool outward) {
  const double in = outward ? 0 : 10;
  const double out = outward ? 10 : 0;
  for (const auto& [x, y, dx, dy] :
       {std::array<double, 4>{8, 8, 1, 1}, {36, 8, -1, 1}, {8, 36, 1, -1}, {36, 36, -1, -1}}) {
    const double cx = x + dx * in;
    const double cy = y + dy * in;
    CGContextMoveToPoint(c, cx + dx * out, cy);
    CGContextAddLineToPoint(c, cx, cy);
    CGContextAddLineToPoint(c, cx, cy + dy * out);
  }
  CGContextStrokePath(c);
}

void chevron(CGContextRef c) {
  CGContextMoveToPoint(c, 27, 10);
  CGContextAddLineToPoint(c, 15, 22);
  CGContextAddLineToPoint(c, 27, 34);
  CGContextStrokePath(c);
}

// A disc with eight rays.
void sun(CGContextRef c) {
  CGContextFillEllipseInRect(c, {{15, 15}, {14, 14}});
  for (const auto& [dx, dy] : {std::array<double, 2>{1, 0},
                               {0.7071, 0.7071},
                               {0, 1},
                               {-0.7071, 0.7071},
                               {-1, 0},
                               {-0.7071, -0.7071},
                               {0, -1},
                               {0.7071, -0.7071}}) {
    // Rays run from 11 to 17 points from the centre, leaving 4 points clear around the disc of
    // radius 7. The factor 0.7071 is about the cosine of 45 degrees and makes the diagonal rays as
    // long as the straight ones.
    CGContextMoveToPoint(c, 22 + dx * 11, 22 + dy * 11);
    CGContextAddLineToPoint(c, 22 + dx * 17, 22 + dy * 17);
  }
  CGContextStrokePath(c);
}

}  // namespace

Ref<UIImage> H5VideoBundle::imageNamed(const std::string& name) {
  // Built on the first call and kept. The lambdas capture nothing, so they convert to the plain
  // function pointers the table holds. Names can share a drawing: muteon and video_volume both use
  // sound, and player_stop shows the two pause bars.
  static const std::map<std::string, std::pair<CGSize, Drawing>> kImages = {
      {"ZVNXVideo.bundle/player_play", {{kSide, kSide}, play}},
      {"ZVNXVideo.bundle/player_stop", {{kSide, kSide}, pause}},
      {"ZVNXVideo.bundle/video_ic_muteon", {{kSide, kSide}, sound}},
      {"ZVNXVideo.bundle/video_ic_muteoff", {{kSide, kSide}, muted}},
      {"ZVNXVideo.bundle/slider_thumb", {{16, 16}, thumb}},
      {"ZVNXVideo.bundle/full_screen", {{kSide, kSide}, [](CGContextRef c) { corners(c, true); }}},
      {"ZVNXVideo.bundle/exitfullscreen",
       {{kSide, kSide}, [](CGContextRef c) { corners(c, false); }}},
      {"MorvaneApi.bundle/back_barbutton", {{kSide, kSide}, chevron}},
      {"ZVNXVideo.bundle/video_volume", {{kSide, kSide}, sound}},
      {"ZVNXVideo.bundle/control_brightness", {{kSide, kSide}, sun}},
  };
  const auto found = kImages.find(name);
  return found == kImages.end() ? nullptr : draw(found->second.first, found->second.second);
}
