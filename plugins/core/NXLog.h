#pragma once

#include <string>

#include "host/MVRLOG.h"
#include "host/NXPlugin.h"

// Page log lines. `logLevel:` [level, message] writes "[level] : message\r\n" to the host's
// log writer, the system log and the debug console chain (KQLog, in the application's log
// folder); `clear:` empties the host's log file. Neither answers.
class NXLog : public NXPlugin {
  OBJC_CLASS(NXLog, NXPlugin);

  void logLevel(Ref<NXMethod> method);
  void clear(Ref<NXMethod> method);
  // From the host, {"l": level, "m": message}: to the debug console chain only.
  void onMessage(const Json& message);

  const Ref<MVRLOG>& logger() const { return logger_; }

 private:
  void createLogger();
  std::string logPath() const;
  void toDebugConsole(const std::string& line) const;
  static std::string lineOf(const Json& level, const Json& message);

  Ref<MVRLOG> logger_;
};
