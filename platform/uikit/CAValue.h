// The values a layer animates: numbers, points, sizes, rectangles, transforms and colours.
#pragma once

#include <variant>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIColor.h"

// std::monostate stands for "no value" (an unknown key, or a from-value left unset).
using CAValue =
    std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CGAffineTransform, Ref<UIColor>>;

// The value a fraction `f` of the way from `from` to `to` (f may leave 0...1 for springs).
// Values of different kinds, or that cannot be mixed, jump to `to` halfway.
CAValue CAValueInterpolate(const CAValue& from, const CAValue& to, double f);
