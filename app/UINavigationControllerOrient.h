#pragma once

// The category UINavigationController(Orient): rotation follows the engine's lock and the
// root web container's orientations. Installed on the class when the application loads.
class UINavigationControllerOrient {
 public:
  static void install();
};
