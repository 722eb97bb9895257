#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/ClassBuilder.h"

// A point on the map that an annotation view stands for: its coordinate (GCJ-02) and the
// texts a callout shows. Subclasses may answer other titles. The coordinate may be read from
// any thread (a clustering queue files annotations while the main thread moves them); the map
// view showing the annotation hears every change of it.
class MAPointAnnotation : public NSObject {
  OBJC_CLASS(MAPointAnnotation, NSObject);

  CLLocationCoordinate2D coordinate() const;
  virtual void setCoordinate(CLLocationCoordinate2D coordinate);
  // Called after each coordinate change (the map view showing it sets this; main thread).
  void setMoveObserver(std::function<void()> observer) { moveObserver_ = std::move(observer); }
  virtual std::string title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& subtitle() const { return subtitle_; }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

 private:
  mutable std::mutex coordinateLock_;
  CLLocationCoordinate2D coordinate_;
  std::function<void()> moveObserver_;
  std::string title_;
  std::string subtitle_;
};
