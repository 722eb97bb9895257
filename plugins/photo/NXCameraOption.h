#pragma once

#include <string>

#include "plugins/photo/NXBaseOption.h"

// The options of a capture (photo or video).
class NXCameraOption : public NXBaseOption {
  OBJC_CLASS(NXCameraOption, NXBaseOption);

  Ref<NSObject> init() override;
  // A new option from any value: a dictionary's camera keys are applied.
  static Ref<NXCameraOption> optionWithJSON(const Json& options);

  long resolution = 4;
  long cameraDevice = 0;
  long captureMode = 1;
  long encodingType = 1;
  float videoMaximumDuration = 0;

 private:
  void parseCamera(const Json& options);
  void parsePopover(const Json& popover);
};
