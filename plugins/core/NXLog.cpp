/*
 * Turns a level and a message into one text line and hands it to a log file, the system log and a
 * debug console chain; messages from the host reach the chain alone. The file writer is created on
 * first use and then kept. Writer and chain both need the application's log folder, so until that
 * folder is known only the system log receives page lines.
 */
#include "plugins/core/NXLog.h"

#include <syslog.h>

#include "host/MVRAppContext.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/core/KQLog.h"

OBJC_IMPLEMENT(NXLog) {
  builder.action<&NXLog::logLevel>("logLevel:").action<&NXLog::clear>("clear:");
}

namespace {
// A text as it is; any other value as its JSON text, absent as empty.
std::string textOf(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  // Invalid UTF-8 is replaced rather than thrown on, so such a page value still gets logged.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

std::string NXLog::lineOf(const Json& level, const Json& message) {
  return "[" + textOf(level) + "] : " + textOf(message) + "\r\n";
}

void NXLog::logLevel(Ref<NXMethod> method) {
  if (method == nullptr || method->arguments().size() < 2) return;
  createLogger();
  std::string line = lineOf(method->getArgumentAtIndex(0), method->getArgumentAtIndex(1));
  if (logger_ != nullptr) logger_->write(line);
  // The line is data, never the format.
  ::syslog(LOG_NOTICE, "%s", line.c_str());
  toDebugConsole(line);
}

void NXLog::clear(Ref<NXMethod>) {
  createLogger();
  if (logger_ != nullptr) logger_->clear();
}

void NXLog::onMessage(const Json& message) {
  if (!message.is_object()) return;
  toDebugConsole(lineOf(message.value("l", Json()), message.value("m", Json())));
}

void NXLog::createLogger() {
  std::string folder = logPath();
  // An empty folder leaves logger_ null, so the next call tries again once a folder is known.
  if (logger_ != nullptr || folder.empty()) return;
  logger_ = objc_new<MVRLOG>();
  logger_->setLogPath(folder);
  logger_->setLogFile(folder + "/" + MVRLOG::fileNameWithDate());
  logger_->setLogType(MVRLOG::kLogTypeFile);
  logger_->clearOutDatelog();
}

std::string NXLog::logPath() const {
  auto context = appContext();
  return context == nullptr ? "" : context->appInfo()->logPath();
}

void NXLog::toDebugConsole(const std::string& line) const {
  std::string folder = logPath();
  // The chain's folder is fixed by its first caller: never a relative one.
  if (folder.empty()) return;
  KQLog::sharedInstanceWithPath(folder)->logToKQDebugConsole(line);
}
