#pragma once

#include <optional>
#include <string>

#include "platform/objc/ClassBuilder.h"

// The address the map SDK's location manager finds for a fix. Absent fields are nullopt.
class AMapLocationReGeocode : public NSObject {
  OBJC_CLASS(AMapLocationReGeocode, NSObject);

  using Field = std::optional<std::string>;
  struct Fields {
    Field formattedAddress;
    Field country;
    Field province;
    Field city;
    Field district;
    Field street;
    Field number;
    Field POIName;
    Field citycode;
  };

  static Ref<AMapLocationReGeocode> make(Fields fields);
  const Fields& fields() const { return fields_; }

 private:
  Fields fields_;
};
