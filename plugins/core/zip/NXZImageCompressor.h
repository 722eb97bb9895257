#pragma once

#include <nlohmann/json.hpp>

#include "host/MVRAppContext.h"
#include "platform/graphics/ImageCodec.h"
#include "plugins/core/zip/NXZCompressImgOptions.h"

// The work of one image compression, off the main thread: checks, decode, scale, rotate,
// clip, encode and write. Answers the error code, or 0 with the success record.
class NXZImageCompressor {
 public:
  using Json = nlohmann::ordered_json;

  struct Outcome {
    long code = 0;
    Json answer;
  };

  static Outcome run(const Ref<NXZCompressImgOptions>& options, const Ref<MVRAppContext>& context);

 private:
  static Outcome compress(const Ref<NXZCompressImgOptions>& options,
                          const Ref<MVRAppContext>& context);
  static Outcome checkPaths(const NXZCompressImgOptions& options,
                            const Ref<MVRAppContext>& context);
  static Outcome transformAndWrite(NXZCompressImgOptions& options, ImageBytes bytes);
};
