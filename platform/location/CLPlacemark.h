/*
 * Declares a read-only place record: make() takes the address fields and the location, and no
 * setter changes them afterwards.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/location/CLLocation.h"

// A named place as the reverse geocoder answers it. Absent fields are nullopt.
class CLPlacemark : public NSObject {
  OBJC_CLASS(CLPlacemark, NSObject);

  using Field = std::optional<std::string>;
  struct Fields {
    Field name;
    Field country;
    Field administrativeArea;
    Field locality;
    Field subLocality;
    Field thoroughfare;
    Field subThoroughfare;
    Field postalCode;
  };

  static Ref<CLPlacemark> make(Fields fields, Ref<CLLocation> location);

  const Fields& fields() const { return fields_; }
  Ref<CLLocation> location() const { return location_; }

 private:
  Fields fields_;
  // Kept as make() received it, so it is null when the caller passed null.
  Ref<CLLocation> location_;
};
