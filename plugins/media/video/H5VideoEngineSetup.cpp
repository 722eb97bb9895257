/*
 * Turns a player's options into what the engine is started with: a content URL, a live-stream flag
 * and an option set. forSetting picks the URL form first, reads the scheme from the result, then
 * sets options for either a stream or ordinary media, and applies the page's raw options last.
 * Headers and cookies are added for ordinary media and not for streams. An entry that fails a
 * check is skipped by itself and the rest still apply.
 */
#include "plugins/media/video/H5VideoEngineSetup.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/KJUserAgentUtil.h"
#include "host/ZVOrvoCookieManager.h"
#include "host/ZVURLEncoding.h"

namespace {

using Category = MoviePlayerOptions::Category;

std::string schemeOf(const std::string& url) {
  const std::size_t end = url.find("://");
  return end == std::string::npos ? std::string() : url.substr(0, end);
}

// "User-Agent", "user_agent" and "UserAgent" all become "useragent", so one comparison catches
// these spellings. The cast to unsigned char is needed because tolower is undefined for negative
// char values.
std::string squeezedLower(const std::string& name) {
  std::string squeezed;
  for (const char c : name) {
    if (c != '-' && c != '_')
      squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return squeezed;
}

}  // namespace

// The marks are the punctuation an HTTP token may hold besides letters and digits. The empty name
// is refused separately, because all_of is true for an empty range.
bool H5VideoEngineSetup::isHeaderName(const std::string& name) {
  static const std::string marks = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || marks.find(c) != std::string::npos;
  });
}

bool H5VideoEngineSetup::isHeaderValue(const std::string& value) {
  // The length 3 is passed because the literal holds a NUL; without it the string would end there
  // and NUL would not be searched for.
  return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

H5VideoEngineSetup H5VideoEngineSetup::forSetting(H5VideoPlaySetting& setting) {
  // The reference below and addWebOptions both dereference the URL, so null has to go first. The
  // change lands in the caller's setting.
  if (!setting.url) setting.url = std::string();
  const std::string& url = *setting.url;
  H5VideoEngineSetup setup;
  if (!setting.isNativePage() && !url.empty() && url.front() == '/') {
    setup.contentURL = "file://" + url;
  } else {
    setup.contentURL = ZVURLEncoding::zv_URLEncode(url);
  }
  const std::string scheme = schemeOf(setup.contentURL);
  setup.isStreamVideo = scheme == "rtmp" || scheme == "rtsp";
  if (setup.isStreamVideo) {
    // RTSP can carry its media over UDP or TCP; this asks for TCP.
    if (scheme == "rtsp") setup.options.setOptionValue("tcp", "rtsp_transport", Category::format);
    setup.options.setOptionIntValue(2, "reconnect", Category::format);
    setup.options.setOptionIntValue(512, "vol", Category::player);
  } else {
    setup.options.setOptionIntValue(256, "vol", Category::player);
    setup.addWebOptions(setting);
  }
  setup.addAdvanced(setting.advanced);
  return setup;
}

void H5VideoEngineSetup::addWebOptions(const H5VideoPlaySetting& setting) {
  options.setOptionValue("1", "dns_cache_clear", Category::format);
  options.setOptionIntValue(1, "enable-accurate-seek", Category::player);
  // The host's agent is written only when the default set already holds a value under the hyphen
  // spelling.
  if (options.value("user-agent", Category::format)) {
    options.setOptionValue(KJUserAgentUtil::currentUserAgent(), "user_agent", Category::format);
  }
  const ZVOrvoCookieManager& cookies = *ZVOrvoCookieManager::sharedManager();
  // The plain cookie string just answers whether there is something to send; the option gets the
  // line form.
  if (!cookies.getCookieString(*setting.url).empty()) {
    options.setOptionValue(cookies.getCookieLines(*setting.url), "cookies", Category::format);
  }
  if (!setting.headers.is_object()) return;
  std::string lines;
  for (const auto& [name, value] : setting.headers.items()) {
    // Numbers and other non-string values are dropped, not converted.
    if (!value.is_string()) continue;
    const std::string& text = value.get_ref<const std::string&>();
    if (!isHeaderName(name) || !isHeaderValue(text)) continue;
    if (squeezedLower(name) == "useragent") {
      // Both spellings name the same engine field: the page's agent must win either way.
      options.setOptionValue(text, "user-agent", Category::format);
      options.setOptionValue(text, "user_agent", Category::format);
      continue;
    }
    // The last line ends in CR LF too: A=1 and B=2 give "A:1\r\nB:2\r\n". A value holding CR or LF
    // would start a line of its own here, hence the check above.
    lines += name + ":" + text + "\r\n";
  }
  if (!lines.empty()) options.setOptionValue(lines, "headers", Category::format);
}

void H5VideoEngineSetup::addAdvanced(const nlohmann::ordered_json& advanced) {
  if (!advanced.is_array()) return;
  static const std::pair<const char*, Category> kCategories[] = {{"format", Category::format},
                                                                 {"codec", Category::codec},
                                                                 {"sws", Category::sws},
                                                                 {"player", Category::player}};
  for (const auto& entry : advanced) {
    if (!entry.is_object()) continue;
    const auto type = entry.find("type");
    const auto key = entry.find("key");
    const auto value = entry.find("value");
    // The end() tests must come first, since the later ones dereference the iterators.
    if (type == entry.end() || key == entry.end() || value == entry.end() || !type->is_string() ||
        !key->is_string() || key->get_ref<const std::string&>().empty()) {
      continue;
    }
    for (const auto& [name, category] : kCategories) {
      // A type outside the table matches no row, so the entry has no effect.
      if (type->get_ref<const std::string&>() != name) continue;
      const std::string& option = key->get_ref<const std::string&>();
      if (value->is_string()) {
        options.setOptionValue(value->get<std::string>(), option, category);
      } else if (value->is_number_integer()) {
        options.setOptionIntValue(value->get<long long>(), option, category);
      } else if (value->is_number()) {
        const double number = value->get<double>();
        // 9e18 lies just below the largest long long, so the cast stays in range; NaN and infinity
        // fail the test too. 2.7 is stored as 2.
        if (std::fabs(number) < 9e18) {
          options.setOptionIntValue(static_cast<long long>(number), option, category);
        }
      }
    }
  }
}
