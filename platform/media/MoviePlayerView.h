// The movie player's picture: the frame the player presents, scaled with libswscale to the
// view's pixel size in the player's scaling mode and drawn over the view's background. The
// scaled pixels are kept until the picture, the size, the mode or the scaler options change,
// so redrawing the same frame costs a copy. Main thread only.
#pragma once

#include <array>
#include <memory>

#include "platform/graphics/CairoPixels.h"
#include "platform/media/MoviePlayerOptions.h"
#include "platform/uikit/UIView.h"

struct AVFrame;
struct SwsContext;

enum class MovieScalingMode { none = 0, aspectFit = 1, aspectFill = 2, fill = 3 };

class MoviePlayerView : public UIView {
  OBJC_CLASS(MoviePlayerView, UIView);

  MoviePlayerView() = default;

  void setPicture(std::shared_ptr<const AVFrame> picture);
  std::shared_ptr<const AVFrame> picture() const { return picture_; }
  MovieScalingMode scalingMode() const { return mode_; }
  void setScalingMode(MovieScalingMode mode);
  void setScalerOptions(MoviePlayerOptions::Entries options);

  // Where the picture lands in the bounds, in points.
  CGRect pictureRect() const;
  void drawRect(CGRect rect) override;

 private:
  bool scaleInto(int width, int height);
  bool prepareScaler(int width, int height);

  std::shared_ptr<const AVFrame> picture_;
  MovieScalingMode mode_ = MovieScalingMode::aspectFit;
  MoviePlayerOptions::Entries scalerOptions_;
  CairoSurfaceRef scaled_;
  std::shared_ptr<const AVFrame> scaledFrom_;
  std::shared_ptr<SwsContext> scaler_;
  std::array<int, 5> scalerShape_{};  // source width, height, format; target width, height
};
