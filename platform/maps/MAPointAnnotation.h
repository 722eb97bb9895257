#pragma once

#include <string>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/ClassBuilder.h"

// A point on the map that an annotation view stands for: its coordinate (GCJ-02) and the
// texts a callout shows. Subclasses may answer other titles.
class MAPointAnnotation : public NSObject {
  OBJC_CLASS(MAPointAnnotation, NSObject);

  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  virtual void setCoordinate(CLLocationCoordinate2D coordinate) { coordinate_ = coordinate; }
  virtual std::string title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& subtitle() const { return subtitle_; }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

 private:
  CLLocationCoordinate2D coordinate_;
  std::string title_;
  std::string subtitle_;
};
