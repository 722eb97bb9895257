#pragma once

// A load the image loader started: once cancelled, its completion is never called.
class WXImageOperationProtocol {
 public:
  virtual ~WXImageOperationProtocol() = default;
  virtual void cancel() = 0;
};
