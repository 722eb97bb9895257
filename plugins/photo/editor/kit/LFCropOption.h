// Crop mode as the editor's views read it from the asset service's current option.
#pragma once

#include "plugins/photo/NXBaseOption.h"

// The option carries a "crop" dictionary with both sides at least 1.
bool lf_isCropModeOption(const Ref<NXBaseOption>& option);
// The same for the asset service's current option.
bool lf_serviceInCropMode();
// The asset service's option asks for no scaling to a fixed size.
bool lf_serviceOptionKeepsSize();
