/*
 * Runs the ffmpeg command through the shell, with a line built from the tone's fields; a failure
 * returns the status and the whole command, ready to repeat by hand.
 */
#include "tests/platform/media/TestTone.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

std::string TestTone::write(const std::filesystem::path& path) const {
  std::ostringstream command;
  command << "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=" << frequency
          << ":sample_rate=" << rate << ":duration=" << seconds << "' -ac " << channels << " -c:a "
          << codec << " '" << path.string() << "'";
  const int status = std::system(command.str().c_str());
  if (status != 0) return "ffmpeg failed (" + std::to_string(status) + "): " + command.str();
  return "";
}
