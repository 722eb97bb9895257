// Small geometry steps the editor's views share: aspect fitting, the 5-decimal comparison
// and the quarter-turn radians.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/graphics/CGGeometry.h"

namespace lf {

// `size` scaled to fit inside `rect`, centred; zero when either is empty.
CGRect fitRect(CGSize size, CGRect rect);
// round(v * 100000) / 100000, halves away from zero.
double round5(double value);
bool equalRect5(CGRect a, CGRect b);
// Radians for ±90, ±180 and ±270 degrees; 0 for anything else.
double quarterTurnRadians(long degrees);
// The rectangle the bounds (of `size`) occupy under a quarter-turn transform: the size with
// its sides exchanged when the transform turns by 90 or 270 degrees.
CGSize turnedSize(CGSize size, CGAffineTransform transform);

// Edit data holds geometry as plain arrays.
nlohmann::ordered_json jsonRect(CGRect rect);
nlohmann::ordered_json jsonSize(CGSize size);
nlohmann::ordered_json jsonPoint(CGPoint point);
nlohmann::ordered_json jsonTransform(CGAffineTransform t);
// Each answers its fallback when the value is not an array of that many numbers.
CGRect rectFromJson(const nlohmann::ordered_json& value, CGRect fallback = CGRectZero);
CGSize sizeFromJson(const nlohmann::ordered_json& value, CGSize fallback = CGSizeZero);
CGPoint pointFromJson(const nlohmann::ordered_json& value, CGPoint fallback = CGPointZero);
CGAffineTransform transformFromJson(const nlohmann::ordered_json& value,
                                    CGAffineTransform fallback = CGAffineTransformIdentity);
double numberFromJson(const nlohmann::ordered_json& value, double fallback);

}  // namespace lf
