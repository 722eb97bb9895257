// The host's measurement syntax for lengths in page options: a number, or a text holding
// a number with an optional "px" (pixels) or "%" (of a reference length) suffix.
#pragma once

#include <nlohmann/json.hpp>

enum KJMeasurementUnit : int {
  KJMeasurementInvalid = -1,
  KJMeasurementPixels = 0,
  KJMeasurementPercent = 1,
};

// Writes the length to *length (untouched on failure); answers the unit, or −1 when the
// value is not a finite measurement.
int KJ_Parse_GetMeasurement(const nlohmann::ordered_json& value, double* length, double reference);
