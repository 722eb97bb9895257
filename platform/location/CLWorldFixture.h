#pragma once

// The invented places a device knows when the sandbox brings no device/world.json: the world
// file's JSON text ({"places": [...]}).
class CLWorldFixture {
 public:
  static const char* text();
};
