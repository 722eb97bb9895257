/*
 * Lets a page create and control audio players and recorders by sending method names and argument
 * lists from script. Three dispatchers turn a page-given name into a prefixed selector, check it
 * against the registered methods and call it with the inner argument list. Each player lives as a
 * context in m_pPlayerDic under the page's id: creation resolves the source and installs an item,
 * and the item's observed changes then drive readiness, playback and the page's events. The wish
 * to play (isNeedPlay) is kept apart from the state reached (ready, playing), so a play asked for
 * too early starts once enough is buffered. Recordings go through a recorder class looked up at
 * run time, and a stop may convert the recorded file before the page gets its path. Work in the
 * background holds the plugin weakly and reports back on the main queue.
 */
#include "plugins/media/audio/NXAudio.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host/H5QUIUserTip.h"
#include "host/KJPathUtil.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVLocalizable.h"
#include "host/ZVOrvoRecordProtocol.h"
#include "host/ZVURLEncoding.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVAudioRecorder.h"
#include "platform/media/AVAudioSession.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSBlock.h"
#include "platform/objc/NSMethodSignature.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/objc/Runtime.h"
#include "plugins/media/audio/NXMp3Converter.h"
#include "plugins/media/audio/VoiceConverter.h"

// The registered names are what dispatch searches, so a method the page may call needs its exact
// prefix here ("Player_", "Player_Sync_" or "Recorder_") and a single closing colon. The three
// actions are the entry points that take the page's own call.
OBJC_IMPLEMENT(NXAudio) {
  builder.action<&NXAudio::AudioExecMethod>("AudioExecMethod:")
      .action<&NXAudio::AudioSyncExecMethod>("AudioSyncExecMethod:")
      .action<&NXAudio::RecorderExecMethod>("RecorderExecMethod:")
      .method<&NXAudio::Player_Sync_CreatePlayer>("Player_Sync_CreatePlayer:")
      .method<&NXAudio::Player_play>("Player_play:")
      .method<&NXAudio::Player_pause>("Player_pause:")
      .method<&NXAudio::Player_resume>("Player_resume:")
      .method<&NXAudio::Player_stop>("Player_stop:")
      .method<&NXAudio::Player_close>("Player_close:")
      .method<&NXAudio::Player_seekTo>("Player_seekTo:")
      .method<&NXAudio::Player_playbackRate>("Player_playbackRate:")
      .method<&NXAudio::Player_setStyles>("Player_setStyles:")
      .method<&NXAudio::Player_setRoute>("Player_setRoute:")
      .method<&NXAudio::Player_setSessionCategory>("Player_setSessionCategory:")
      .method<&NXAudio::Player_addEventListener>("Player_addEventListener:")
      .method<&NXAudio::Player_removeEventListener>("Player_removeEventListener:")
      .method<&NXAudio::Player_Sync_getDuration>("Player_Sync_getDuration:")
      .method<&NXAudio::Player_Sync_getPosition>("Player_Sync_getPosition:")
      .method<&NXAudio::Player_Sync_getPaused>("Player_Sync_getPaused:")
      .method<&NXAudio::Player_Sync_getBuffered>("Player_Sync_getBuffered:")
      .method<&NXAudio::Player_Sync_getVolume>("Player_Sync_getVolume:")
      .method<&NXAudio::Player_Sync_getStyles>("Player_Sync_getStyles:")
      .method<&NXAudio::Recorder_record>("Recorder_record:")
      .method<&NXAudio::Recorder_pause>("Recorder_pause:")
      .method<&NXAudio::Recorder_stop>("Recorder_stop:");
}

namespace {

using Json = nlohmann::ordered_json;

// These codes go to the page and are also stored in a context's loadError, where 0 means that
// nothing failed. A new code must therefore never be 0.
constexpr long kNoItem = -3;
constexpr long kNoFile = -4;
constexpr long kUnplayable = -5;
constexpr long kNetwork = -6;
constexpr long kUnknown = -99;
constexpr std::uint64_t kAllowBluetooth = 4;
// Type encodings of a method taking one object: "v" returns nothing, "@" returns an object, and
// ":" is the selector. dispatch compares them as whole strings, so they must match the registered
// encoding character for character.
constexpr const char* kAsyncTypes = "v@:@";
constexpr const char* kSyncTypes = "@@:@";
constexpr double kMp3PollSeconds = 0.1;

// A number, or a text read as its leading number (as the page's values were read on the
// device); anything else is absent.
std::optional<double> numberOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  // A text never counts as absent: "12.5s" gives 12.5, "abc" gives 0, and "inf" or "nan" gives 0
  // as well. Just null, lists and objects leave the caller to its default. A JSON number is passed
  // on unchecked.
  const std::string& text = value.get_ref<const std::string&>();
  const double number = std::strtod(text.c_str(), nullptr);
  return std::isfinite(number) ? number : 0.0;
}

// A number is true when not 0; a text when it starts with "t", "y" or a digit 1-9.
std::optional<bool> flagOf(const Json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const auto first = std::find_if_not(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isspace(c) != 0; });
    // A blank text is a definite false, not an absent value, so it overrides a caller's default.
    if (first == text.end()) return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*first)));
    if (c == 't' || c == 'y') return true;
    // Other texts go by their leading number: "05" and "-1" are true, while "0", "no" and "false"
    // read as 0 and are false.
    return numberOf(value).value_or(0) != 0;
  }
  if (const auto number = numberOf(value)) return *number != 0;
  return std::nullopt;
}

// Looks up a key without failing on a missing key or on a value that is not an object; both give
// one shared null. The result is a reference into dict, so it may be held just as long as dict
// lives and stays unchanged.
const Json& member(const Json& dict, const char* key) {
  static const Json absent;
  if (!dict.is_object()) return absent;
  const auto found = dict.find(key);
  return found == dict.end() ? absent : *found;
}

// Cuts the fraction off toward zero: 2.9 gives 2 and 0.9 gives 0. The clamp comes before the cast
// because converting a double outside the 64-bit range is undefined; 9.0e18 lies just inside the
// limit of about 9.22e18.
std::int64_t wholeSeconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  return static_cast<std::int64_t>(std::clamp(seconds, -9.0e18, 9.0e18));
}

// Letters, digits and underscores alone are let through. A colon in the name, as in "play:with",
// would otherwise form a selector with more arguments than dispatch passes.
bool isMethodName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '_';
  });
}

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Compares without regard to case, so "a/B.AMR" matches "amr"; the extension must be given in
// lower case and without its dot. A dot inside a folder name does not count: in "v1.amr/track" the
// last dot stands before the last slash, and the answer is false.
bool hasExtension(const std::string& path, const std::string& extension) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return lowercase(path.substr(dot + 1)) == extension;
}

// Takes the last path component and cuts it at its last dot: "/x/a.b.amr" gives "a.b". A name
// without a dot is returned whole.
std::string stemOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

Ref<NSObject> NXAudio::init() {
  NXPlugin::init();
  return self();
}

// Background conversions and pending seeks hold weak references to the plugin, so one that ends
// after this point finds the plugin gone and sends nothing to the page.
NXAudio::~NXAudio() {
  closeRecorder();
  closePlayer();
  removeListenerInterruption();
}

// ---- dispatchers

void NXAudio::dispatch(Ref<NXMethod> method, const char* prefix, bool sync, std::string* answer) {
  // Every refusal below returns silently and leaves the answer as it was, so a synchronous call
  // that is refused yields the empty text its caller started with.
  if (method == nullptr) return;
  const Json& arguments = method->arguments();
  if (arguments.empty() || !arguments[0].is_string()) return;
  const std::string& name = arguments[0].get_ref<const std::string&>();
  if (!isMethodName(name)) return;
  SEL sel = sel_lookup(std::string(prefix) + name + ":");  // never interns a page-given name
  if (sel == nullptr) return;
  Method found = isa()->lookUp(sel);
  // The encoding check keeps the two kinds of call apart. An asynchronous call named
  // "Sync_getDuration" does form the existing selector "Player_Sync_getDuration:", but that method
  // returns an object, so it is refused here instead of being called through the wrong signature.
  if (found == nullptr || std::string_view(found->types) != (sync ? kSyncTypes : kAsyncTypes)) {
    return;
  }
  // The page's call is a name followed by a list, and the method sees just the list: ["play", [id,
  // callback]] arrives as [id, callback]. Anything but a list becomes an empty one, which the
  // methods catch with their size checks.
  const Json& list = method->getArgumentAtIndex(1);
  Ref<NXMethod> call = NXMethod::make(list.is_array() ? list : Json::array(), method->htmlID());
  if (sync) {
    *answer = objc_msgSend<std::string>(static_cast<id>(this), sel, call);
  } else {
    objc_msgSend<void>(static_cast<id>(this), sel, call);
  }
}

void NXAudio::AudioExecMethod(Ref<NXMethod> method) {
  dispatch(std::move(method), "Player_", false, nullptr);
}

// A name such as "getVolume" becomes "Player_Sync_getVolume:". The text is returned straight to
// the waiting page, so these methods must answer at once and cannot wait for loading.
std::string NXAudio::AudioSyncExecMethod(Ref<NXMethod> method) {
  std::string answer;
  dispatch(std::move(method), "Player_Sync_", true, &answer);
  return answer;
}

void NXAudio::RecorderExecMethod(Ref<NXMethod> method) {
  dispatch(std::move(method), "Recorder_", false, nullptr);
}

// Finds the player for the id in the first argument. A result other than null also proves that the
// arguments are a list of at least `minimum` entries beginning with a text, so callers index up to
// minimum - 1 without further checks. Null covers both malformed arguments and an unknown id.
Ref<NXPlayerContext> NXAudio::contextFor(const Json& arguments, std::size_t minimum) const {
  if (!arguments.is_array() || arguments.size() < minimum || arguments.empty() ||
      !arguments[0].is_string()) {
    return nullptr;
  }
  const auto found = m_pPlayerDic.find(arguments[0].get<std::string>());
  return found == m_pPlayerDic.end() ? nullptr : found->second;
}

// ---- creating and resolving

std::string NXAudio::Player_Sync_CreatePlayer(Ref<NXMethod> method) {
  // The listeners serve the whole plugin and are registered with the first player; the flag keeps
  // later players from registering them again, which would handle each interruption several times.
  if (!isListenerInterruption) listenerInterruption();
  const Json& arguments = method->arguments();
  if (arguments.size() < 2 || !arguments[0].is_string()) return resultWithNull();
  const std::string id = arguments[0].get<std::string>();
  const Json options = arguments[1].is_object() ? arguments[1] : Json::object();

  auto context = objc_new<NXPlayerContext>();
  context->playPath = NXPluginParamHelper::getStringValueInDict_forKey(options, "src");
  // The load callback below compares this back reference with the plugin before it touches the
  // context.
  context->delegate = std::static_pointer_cast<NXAudio>(self());
  context->startTime = wholeSeconds(numberOf(member(options, "startTime")).value_or(0));
  context->autoplay = flagOf(member(options, "autoplay")).value_or(false);
  // isNeedPlay starts out as autoplay but then follows play, pause and stop, while autoplay stays
  // the style the page set and can read back.
  context->isNeedPlay = context->autoplay;
  context->loop = flagOf(member(options, "loop")).value_or(false);
  context->backgroundControl = flagOf(member(options, "backgroundControl")).value_or(false);
  context->itemInfo =
      NXPlayerItemInfo::initWithInfo(options, std::static_pointer_cast<NXPlugin>(self()));
  context->playbackRate =
      NXPluginParamHelper::getFloatValue_defalut(member(options, "playbackRate"), 1);
  const double volume = numberOf(member(options, "volume")).value_or(1);
  if (context->backgroundControl) context->configRemoteCommandCenterWithPlayerContext();

  // The player it replaces stops at once: two players under one id would both sound.
  removeContext(id);
  m_pPlayerDic[id] = context;
  // The category belongs to the plugin and not to one context, so creating a player puts it back
  // to playback for the other players too.
  catType = "playback";
  setAudioCategory();

  // The player must be in the context before the source is resolved: a local file or web address
  // runs the block below at once, and installItem records an error when it finds no player.
  auto player = objc_new<AVPlayer>();
  player->setVolume(static_cast<float>(volume));
  player->setAutomaticallyWaitsToMinimizeStalling(false);
  context->player = player;

  // Without a source the player simply stays empty; Player_setStyles can give it a "src" later.
  if (!context->playPath.empty()) {
    WeakRef<NXPlayerContext> weak = context;
    // `this` is captured plainly because the resolver runs the block either before it returns or
    // while it holds a strong reference to the plugin. The context is weak, so a player closed
    // during an AMR conversion is not kept alive by it.
    getPlayURLWithPlayerContext_handleBlock(context, [this, weak](std::optional<std::string> url) {
      const Ref<NXPlayerContext> target = weak.lock();
      if (!url || target == nullptr || target->delegate.lock().get() != this) return;
      installItem(target, *url);
      if (target->loadError != 0) return;
      if (target->isNeedPlay) target->play();
      // The start time is in whole seconds, so "0.9" has become 0 by now and causes no seek. The
      // seek is silent: no "seeking" or "seeked" event is sent for it.
      if (target->startTime >= 1) {
        player_seekToTime_onEvent(target, static_cast<double>(target->startTime), false);
      }
    });
  }
  // The answer is the same whether loading worked or not. A failed load is learned from loadError,
  // through the next play or an "error" listener.
  return resultWithNull();
}

// Puts a new item into the context's existing player and starts observing it. A failure is just
// noted in loadError, with no event sent, so callers check that field afterwards. Observers of an
// earlier item must have been removed before, as Player_setStyles does.
void NXAudio::installItem(const Ref<NXPlayerContext>& context, const std::string& url) {
  const Ref<AVPlayerItem> item = AVPlayerItem::playerItemWithURL(url);
  if (item == nullptr || context->player == nullptr) {
    context->loadError = kNoItem;
    return;
  }
  context->player->replaceCurrentItemWithPlayerItem(item);
  context->addPlayerObservers();
}

// Turns the context's source into an address the player can open. Web addresses and ordinary local
// files run the block before this returns, and a path that cannot be resolved or found runs it
// with nullopt after the error is recorded and sent. An AMR file is first converted to WAV, and
// its block runs later on the main queue.
void NXAudio::getPlayURLWithPlayerContext_handleBlock(const Ref<NXPlayerContext>& context,
                                                      URLBlock block) {
  const std::string& source = context->playPath;
  // The test is for a leading "http", which takes in https as well; such a source is never looked
  // up on disk.
  if (source.rfind("http", 0) == 0) return block(ZVURLEncoding::zv_URLEncode(source));
  const Ref<MVRCoreAppFrame> frame = JSFrameContext();
  const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(
      source, frame == nullptr ? std::string() : frame->baseURL(), appContext());
  if (path.empty()) {
    // The error is stored as well as sent, since during creation the page has had no chance to add
    // a listener yet. The stored code is handed out when it does, or when it calls play.
    context->loadError = kUnplayable;
    sendErrorEventListenerWithCode_playerContext(kUnplayable, context);
    return block(std::nullopt);
  }
  if (!KJPathUtil::isFile(path)) {
    context->loadError = kNoFile;
    sendErrorEventListenerWithCode_playerContext(kNoFile, context);
    return block(std::nullopt);
  }
  if (!hasExtension(path, "amr")) return block("file://" + path);

  const Ref<MVRAppContext> app = appContext();
  // The unique name lets several players convert the same recording without writing into each
  // other's file. Without an app context the name stays empty, which counts as a failed conversion
  // below.
  const std::string wav = app == nullptr
                              ? std::string()
                              : KJPathUtil::uniqueFileNameWithPrefix_ext_inPath_create(
                                    stemOf(path), "wav", app->appInfo()->tmpPath(), true);
  // The conversion holds the context weakly: one closed meanwhile is not played.
  WeakRef<NXPlayerContext> weak = context;
  WeakRef<NXAudio> plugin = std::static_pointer_cast<NXAudio>(self());
  // Converting a long recording takes time, so it runs on a background queue. The inner dispatch
  // returns to the main queue before any context or listener is touched.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [path, wav, weak, plugin, block = std::move(block)] {
                   const bool converted =
                       !wav.empty() && VoiceConverter::amrToWav_wavSavePath(path, wav) != 0;
                   dispatch_async(dispatch_get_main_queue(), [converted, wav, weak, plugin, block] {
                     const Ref<NXPlayerContext> target = weak.lock();
                     const Ref<NXAudio> audio = plugin.lock();
                     if (target == nullptr || audio == nullptr) return;
                     if (!converted || target->isDiscard) {
                       audio->sendErrorEventListenerWithCode_playerContext(kUnplayable, target);
                       return;
                     }
                     block("file://" + wav);
                   });
                 });
}

// ---- playing

void NXAudio::Player_play(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  if (arguments.size() < 2 || !arguments[0].is_string()) return;
  const std::string callbackId = NXPluginParamHelper::getStringValue(arguments[1]);
  const Ref<NXPlayerContext> context = contextFor(arguments, 2);
  if (context == nullptr) return toErrorCallback_withCode(callbackId, kUnknown);
  // The callback is kept in the context because its answer comes later: playbackFinished uses it
  // when the sound ends, and a failing item uses it to report the error.
  context->jsCallbackId = callbackId;
  // Set before readiness is known, so that the item's later status and buffer changes start
  // playback through playIfWanted.
  context->isNeedPlay = true;
  if (context->loadError != 0) return toErrorCallback_withCode(callbackId, context->loadError);
  setAudioCategory();
  context->play();
  const Ref<AVPlayer>& player = context->player;
  const Ref<AVPlayerItem> item = player == nullptr ? nullptr : player->currentItem();
  // "play" is reported at once just when the player is ready and its item can keep going.
  // Otherwise the page hears "waiting" and `playing` is not set here, which lets playIfWanted send
  // "play" when the buffer has filled.
  if (player != nullptr && player->status() == AVPlayerStatus::readyToPlay && item != nullptr &&
      item->isPlaybackLikelyToKeepUp()) {
    context->playing = true;
    context->setPlayingCenterInfoWithRate(player->rate());
    sendEventListener_message_playerContext("play", std::nullopt, context);
  } else {
    sendEventListener_message_playerContext("waiting", std::nullopt, context);
    context->setPlayingCenterInfoWithRate(0);
  }
}

void NXAudio::Player_pause(Ref<NXMethod> method) {
  if (const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1)) {
    _pausePlayer(context);
  }
}

void NXAudio::Player_resume(Ref<NXMethod> method) {
  const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1);
  if (context == nullptr) return;
  // Resuming needs no callback and leaves the one from the last play in place, so the end of the
  // sound is still answered there. Unlike Player_play, it reports "play" without looking at the
  // buffer.
  context->isNeedPlay = true;
  context->play();
  context->playing = true;
  context->setPlayingCenterInfoWithRate(context->player == nullptr ? 0 : context->player->rate());
  sendEventListener_message_playerContext("play", std::nullopt, context);
}

void NXAudio::Player_stop(Ref<NXMethod> method) {
  const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1);
  if (context == nullptr) return;
  // The wish to play is dropped before the pause, so a buffer change arriving afterwards does not
  // start the sound again. Player and item remain, and a later play begins at 0.
  context->isNeedPlay = false;
  context->playing = false;
  if (context->player != nullptr) context->player->pause();
  context->setPlayingCenterInfoWithRate(0);
  player_seekToTime_onEvent(context, 0, false);
  sendEventListener_message_playerContext("stop", std::nullopt, context);
}

void NXAudio::Player_close(Ref<NXMethod> method) {
  const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1);
  if (context == nullptr) return;
  context->isNeedPlay = false;
  context->playing = false;
  if (context->ready && context->player != nullptr) context->player->pause();
  context->clearPlayingCenterInfo();
  // contextFor has already proved that the first argument is a text, so it can be read here
  // without another check.
  removeContext(method->arguments()[0].get<std::string>());
}

void NXAudio::Player_seekTo(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  const Ref<NXPlayerContext> context = contextFor(arguments, 2);
  // A seek before the item is ready is dropped without an event; a start position for a new player
  // goes through "startTime" instead.
  if (context == nullptr || !context->ready) return;
  const auto seconds = numberOf(arguments[1]);
  if (!seconds || !std::isfinite(*seconds)) return;
  // Negative positions become 0. Texts are accepted by their leading number, so "12.5" seeks to
  // 12.5 while "1:30" seeks to 1.
  player_seekToTime_onEvent(context, std::max(0.0, *seconds), true);
}

void NXAudio::Player_playbackRate(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  const Ref<NXPlayerContext> context = contextFor(arguments, 2);
  if (context == nullptr) return;
  // A value that cannot be read leaves the present rate as it is.
  context->setPlaybackRate(
      NXPluginParamHelper::getFloatValue_defalut(arguments[1], context->playbackRate));
}

void NXAudio::Player_setStyles(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  const Ref<NXPlayerContext> context = contextFor(arguments, 2);
  if (context == nullptr || !arguments[1].is_object()) return;
  // Each style is applied just when it is present with a fitting type, so a partial object leaves
  // the rest alone. "src" comes last because loading a new source makes use of the start time and
  // the wish to play set above.
  const Json& styles = arguments[1];
  const Json& startTime = member(styles, "startTime");
  // The start time is kept for the next source that is loaded; it does not move an item already
  // playing.
  if (startTime.is_number() || startTime.is_string()) {
    context->startTime = wholeSeconds(numberOf(startTime).value_or(0));
  }
  const Json& autoplay = member(styles, "autoplay");
  if (autoplay.is_number() || autoplay.is_boolean()) {
    context->autoplay = flagOf(autoplay).value_or(false);
    context->isNeedPlay = context->autoplay;
  }
  const Json& loop = member(styles, "loop");
  if (loop.is_number() || loop.is_boolean()) context->loop = flagOf(loop).value_or(false);
  const Json& volume = member(styles, "volume");
  if ((volume.is_number() || volume.is_boolean()) && context->player != nullptr) {
    context->player->setVolume(static_cast<float>(numberOf(volume).value_or(1)));
  }
  const Json& background = member(styles, "backgroundControl");
  // Texts count here too, so "false" switches the control off. A missing key gives no flag at all
  // and keeps the present setting.
  if (const auto on = flagOf(background); on && !background.is_null()) {
    context->backgroundControl = *on;
    if (*on) {
      context->configRemoteCommandCenterWithPlayerContext();
      context->setPlayingCenterInfoDelay_newInfo(false, true);
    } else {
      context->clearPlayingCenterInfo();
    }
  }
  if (member(styles, "playbackRate").is_number()) {
    context->setPlaybackRate(NXPluginParamHelper::getFloatValue_defalut(
        member(styles, "playbackRate"), context->playbackRate));
  }
  const Json& source = member(styles, "src");
  // Naming the source already in use is no reload, so a page can send back a full set of styles
  // without interrupting the sound.
  if (!source.is_string() || source.get<std::string>() == context->playPath) return;
  context->playPath = source.get<std::string>();
  // Everything learned from the old item is reset before the new one arrives: a left-over
  // loadError would make play fail at once, and a left-over `ready` would let seeks and duration
  // questions through too early.
  context->loadError = 0;
  context->ready = false;
  context->buffered = 0;
  // Must happen while the old item is still in the player; installItem adds observers again for
  // its successor.
  context->removePlayerObservers();
  context->itemInfo =
      NXPlayerItemInfo::initWithInfo(styles, std::static_pointer_cast<NXPlugin>(self()));
  context->setPlayingCenterInfoDelay_newInfo(false, true);
  WeakRef<NXPlayerContext> weak = context;
  getPlayURLWithPlayerContext_handleBlock(context, [this, weak](std::optional<std::string> url) {
    const Ref<NXPlayerContext> target = weak.lock();
    if (!url || target == nullptr || target->delegate.lock().get() != this) return;
    installItem(target, *url);
    // Nothing is played from here. When the new item reports that it is ready, the observer calls
    // playIfWanted, which starts it if isNeedPlay is set.
    if (target->loadError == 0 && target->startTime > 0) {
      player_seekToTime_onEvent(target, static_cast<double>(target->startTime), false);
    }
  });
}

void NXAudio::Player_setRoute(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  const Ref<NXPlayerContext> context = contextFor(arguments, 2);
  if (context == nullptr) return;
  // The speaker override takes effect just under a category that both plays and records, so that
  // category is asked for first.
  setRecordCategory();
  const long route = wholeSeconds(numberOf(arguments[1]).value_or(0));
  // Only 1 removes the override. Any other number, a missing value or unreadable text, read as 0,
  // selects the speaker.
  const std::uint32_t value =
      route == 1 ? kAudioSessionOverrideAudioRoute_None : kAudioSessionOverrideAudioRoute_Speaker;
  AudioSessionSetProperty(kAudioSessionProperty_OverrideAudioRoute, sizeof value, &value);
}

void NXAudio::Player_setSessionCategory(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  // A call without a category text means playback. Names are compared in lower case, so
  // "playAndRecord" works; an unknown name is kept, but setAudioCategory then leaves the session
  // unchanged.
  catType = "playback";
  if (arguments.size() >= 2 && arguments[1].is_string()) {
    catType = lowercase(arguments[1].get<std::string>());
  }
  setAudioCategory();
}

void NXAudio::Player_addEventListener(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  const Ref<NXPlayerContext> context = contextFor(arguments, 3);
  if (context == nullptr || !arguments[1].is_string() || !arguments[2].is_string()) return;
  const std::string event = arguments[1].get<std::string>();
  // A context holds one callback for each event name, so a second listener for the same event
  // replaces the first.
  context->m_listenerList()[event] = arguments[2].get<std::string>();
  // A failure from before the listener existed is delivered now. For a missing file, creation
  // stores -4 while nobody listens, and the page hears it here as soon as it adds its "error"
  // listener.
  if (event == "error" && context->loadError != 0) {
    sendErrorEventListenerWithCode_playerContext(context->loadError, context);
  }
}

void NXAudio::Player_removeEventListener(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  const Ref<NXPlayerContext> context = contextFor(arguments, 2);
  if (context == nullptr || !arguments[1].is_string()) return;
  context->m_listenerList().erase(arguments[1].get<std::string>());
}

// ---- synchronous questions

std::string NXAudio::Player_Sync_getDuration(Ref<NXMethod> method) {
  const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1);
  if (context == nullptr || !context->ready || context->player == nullptr ||
      context->player->currentItem() == nullptr) {
    return resultWithDouble(0);
  }
  return resultWithDouble(context->player->currentItem()->duration());
}

std::string NXAudio::Player_Sync_getPosition(Ref<NXMethod> method) {
  const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1);
  if (context == nullptr || !context->ready || context->player == nullptr) {
    return resultWithDouble(0);
  }
  return resultWithDouble(context->player->currentTime());
}

std::string NXAudio::Player_Sync_getPaused(Ref<NXMethod> method) {
  const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1);
  // An unknown id or a missing player counts as paused, and so does a rate of 0 while the player
  // waits for data.
  return resultWithBool(context == nullptr || context->player == nullptr ||
                        context->player->rate() <= 0);
}

std::string NXAudio::Player_Sync_getBuffered(Ref<NXMethod> method) {
  const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1);
  // The amount is 0 as long as playback is not wanted, so a paused player reports nothing even
  // when data is loaded.
  if (context == nullptr || !context->isNeedPlay || !context->ready) return resultWithDouble(0);
  return resultWithDouble(context->buffered);
}

std::string NXAudio::Player_Sync_getVolume(Ref<NXMethod> method) {
  const Ref<NXPlayerContext> context = contextFor(method->arguments(), 1);
  if (context == nullptr || context->player == nullptr) return resultWithDouble(1);
  return resultWithDouble(context->player->volume());
}

std::string NXAudio::Player_Sync_getStyles(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  const Ref<NXPlayerContext> context = contextFor(arguments, 1);
  if (context == nullptr) return resultWithUndefined();
  const double volume = context->player == nullptr ? 1 : context->player->volume();
  const Ref<NXPlayerItemInfo>& info = context->itemInfo;
  // The entries point at the item info's optional texts instead of copying them. A null pointer
  // means there is no item info, and an empty optional means that this text was not given; both
  // are treated as undefined.
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"title", info == nullptr ? nullptr : &info->title()},
      {"epname", info == nullptr ? nullptr : &info->epname()},
      {"singer", info == nullptr ? nullptr : &info->singer()},
      {"coverImgUrl", info == nullptr ? nullptr : &info->coverImgUrl()},
  };
  // With a key the bare value is answered, and unknown or unset keys give undefined. Without one
  // all styles go out as one object, in which unset texts are left out.
  if (arguments.size() >= 2 && arguments[1].is_string()) {
    const std::string key = arguments[1].get<std::string>();
    if (key == "src") {
      return context->playPath.empty() ? resultWithUndefined()
                                       : resultWithString(context->playPath);
    }
    if (key == "startTime") return resultWithInt(static_cast<long>(context->startTime));
    if (key == "loop") return resultWithBool(context->loop);
    if (key == "autoplay") return resultWithBool(context->autoplay);
    if (key == "backgroundControl") return resultWithBool(context->backgroundControl);
    if (key == "volume") return resultWithDouble(volume);
    for (const auto& [name, value] : texts) {
      if (key == name && value != nullptr && value->has_value()) {
        return resultWithString(**value);
      }
    }
    return resultWithUndefined();
  }
  Json styles = Json::object();
  if (!context->playPath.empty()) styles["src"] = context->playPath;
  styles["startTime"] = context->startTime;
  styles["loop"] = context->loop;
  styles["autoplay"] = context->autoplay;
  styles["volume"] = volume == 0 ? 1.0 : volume;
  styles["backgroundControl"] = context->backgroundControl;
  for (const auto& [name, value] : texts) {
    if (value != nullptr && value->has_value()) styles[name] = **value;
  }
  return resultWithJSON(styles);
}

// ---- events

void NXAudio::sendEventListener_message_playerContext(const std::string& event,
                                                      const std::optional<std::string>& message,
                                                      const Ref<NXPlayerContext>& context) {
  // An event equal to the last one is dropped, which keeps repeated buffer reports from flooding
  // the page. lastEvent is held by the plugin, not by a context, and is updated even when nobody
  // listens.
  if (event == lastEvent) return;
  lastEvent = event;
  if (context == nullptr) return;
  const auto& listeners = context->m_listenerList();
  const auto found = listeners.find(event);
  if (found == listeners.end()) return;
  toSucessCallback_withString_keepCallback(found->second, message.value_or(""), true);
}

// Errors do not pass through lastEvent, so two failures in a row are both delivered.
void NXAudio::sendErrorEventListenerWithCode_playerContext(long code,
                                                           const Ref<NXPlayerContext>& context) {
  if (context == nullptr) return;
  const auto& listeners = context->m_listenerList();
  const auto found = listeners.find("error");
  if (found == listeners.end()) return;
  toSucessCallback_withJSON_keepCallback(
      found->second, Json{{"code", code}, {"message", errorMsgWithCode(code)}}, true);
}

// Meets a wish to play once the item can deliver sound. Several observed changes lead here for the
// same start, and the `playing` flag lets just the first of them send "play". The displayed rate
// is brought up to date even when nothing is to be played.
void NXAudio::playIfWanted(const Ref<NXPlayerContext>& context) {
  if (context->isNeedPlay) {
    setAudioCategory();
    context->play();
    if (!context->playing) {
      context->playing = true;
      sendEventListener_message_playerContext("play", std::nullopt, context);
    }
  }
  context->setPlayingCenterInfoWithRate(context->player == nullptr ? 0 : context->player->rate());
}

void NXAudio::observeValueForKeyPath_ofObject_change_context(const std::string& keyPath,
                                                             const Ref<NSObject>& object,
                                                             const Json& change) {
  // An observed change names the item and not the player, so the context is found by its current
  // item. Late changes from a replaced item or a closed player match nothing and are ignored.
  Ref<NXPlayerContext> context;
  for (const auto& [id, candidate] : m_pPlayerDic) {
    if (candidate->player != nullptr && candidate->player->currentItem() == object) {
      context = candidate;
      break;
    }
  }
  if (context == nullptr) return;
  const Ref<AVPlayerItem> item = context->player->currentItem();
  const Json& value = member(change, "new");
  if (keyPath == "status") {
    const long status = value.is_number_integer() ? value.get<long>() : 0;
    if (status == static_cast<long>(AVPlayerItemStatus::readyToPlay)) {
      isReadyToPlay = true;
      sendEventListener_message_playerContext("canplay", std::nullopt, context);
      playIfWanted(context);
    } else if (status == static_cast<long>(AVPlayerItemStatus::failed)) {
      const Ref<NSError> error = item->error();
      // The error's domain decides what the page hears: URL loading gives -6, the media framework
      // gives -5, and another domain or a missing error gives -99.
      long code = kUnknown;
      if (error != nullptr && error->domain() == NSURLErrorDomain) code = kNetwork;
      if (error != nullptr && error->domain() == AVFoundationErrorDomain) code = kUnplayable;
      // The item can fail before the page's first play or its "error" listener: kept as the
      // pending load error, both still hear it instead of a play that waits forever.
      context->loadError = static_cast<std::int32_t>(code);
      toErrorCallback_withCode(context->jsCallbackId, code);
      sendErrorEventListenerWithCode_playerContext(code, context);
      context->setPlayingCenterInfoWithRate(0);
    } else {
      sendErrorEventListenerWithCode_playerContext(kUnknown, context);
      context->setPlayingCenterInfoWithRate(0);
    }
  } else if (keyPath == "loadedTimeRanges") {
    const auto& ranges = item->loadedTimeRanges();
    // The amount is the end of the first loaded range: one starting at 10 with a length of 5 gives
    // 15. Later ranges are not counted.
    context->buffered = ranges.empty() ? 0 : ranges[0].start + ranges[0].duration;
    // `ready` is checked so that playback is started once and not again with each further piece
    // loaded.
    if (isReadyToPlay && context->isCacheFinish() && !context->ready) {
      context->ready = true;
      playIfWanted(context);
    }
  } else if (keyPath == "playbackBufferEmpty") {
    // isNeedPlay is left set: when data arrives again, playIfWanted resumes, and because `playing`
    // is cleared here it also sends a new "play" event.
    context->ready = false;
    context->playing = false;
    sendEventListener_message_playerContext("waiting", std::nullopt, context);
    context->setPlayingCenterInfoWithRate(0);
  } else if (keyPath == "playbackLikelyToKeepUp" && item->isPlaybackBufferFull()) {
    context->ready = true;
    playIfWanted(context);
  }
}

void NXAudio::playbackFinished(const Ref<NSNotification>& notification) {
  if (notification == nullptr) return;
  Ref<NXPlayerContext> context;
  for (const auto& [id, candidate] : m_pPlayerDic) {
    if (candidate->player != nullptr &&
        candidate->player->currentItem() == notification->object()) {
      context = candidate;
      break;
    }
  }
  if (context == nullptr) return;
  const std::string result =
      MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::OK, 0)->toJSONString();
  // The end of the sound answers the callback given to Player_play. In a loop this is done at the
  // end of each round.
  toCallback_withReslut(context->jsCallbackId, result);
  // Goes back to the start for both cases below: a loop needs it to sound again, and a finished
  // player then begins at 0 on its next play.
  player_seekToTime_onEvent(context, 0, false);
  sendEventListener_message_playerContext("ended", result, context);
  if (context->loop) {
    context->play();
    context->playing = true;
    sendEventListener_message_playerContext("play", std::nullopt, context);
  } else {
    // Dropping the wish to play keeps late buffer changes from starting the finished item again.
    context->isNeedPlay = false;
    context->playing = false;
    context->player->pause();
  }
  context->setPlayingCenterInfoWithRate(context->player->rate());
}

// ---- seeking, pausing, session

void NXAudio::player_seekToTime_onEvent(const Ref<NXPlayerContext>& context, double seconds,
                                        bool onEvent) {
  if (context->player == nullptr) return;
  if (onEvent) sendEventListener_message_playerContext("seeking", std::nullopt, context);
  WeakRef<NXAudio> weakPlugin = std::static_pointer_cast<NXAudio>(self());
  WeakRef<NXPlayerContext> weakContext = context;
  context->player->seekToTime_completionHandler(seconds, [weakPlugin, weakContext, onEvent](bool) {
    const Ref<NXPlayerContext> target = weakContext.lock();
    if (target == nullptr) return;
    if (onEvent) {
      if (const Ref<NXAudio> plugin = weakPlugin.lock()) {
        plugin->sendEventListener_message_playerContext("seeked", std::nullopt, target);
      }
    }
    target->setPlayingCenterInfoWithRate(target->player == nullptr ? 0 : target->player->rate());
  });
}

void NXAudio::_pausePlayer(const Ref<NXPlayerContext>& context) {
  // Cleared first, because playIfWanted would otherwise restart the player on the next buffer
  // change. Interruptions use this path as well, so they too stay paused until the page asks for
  // sound.
  context->isNeedPlay = false;
  if (context->player != nullptr) context->player->pause();
  context->playing = false;
  context->setPlayingCenterInfoWithRate(0);
  sendEventListener_message_playerContext("pause", std::nullopt, context);
}

// Applied again before each start from Player_play and playIfWanted, since a recording or a route
// change may have set another category in between. A category text that matches none of these
// leaves the session alone.
void NXAudio::setAudioCategory() {
  const Ref<AVAudioSession> session = AVAudioSession::sharedInstance();
  if (catType == "playback") {
    session->setCategory_error(AVAudioSessionCategoryPlayback, nullptr);
  } else if (catType == "ambient") {
    session->setCategory_error(AVAudioSessionCategoryAmbient, nullptr);
  } else if (catType == "soloambient") {
    session->setCategory_error(AVAudioSessionCategorySoloAmbient, nullptr);
  } else if (catType == "playandrecord") {
    setRecordCategory();
  }
}

void NXAudio::setRecordCategory() {
  // The recorder class is found by name, so players work in an app built without it; the request
  // then has no effect. The method is looked up on the class itself because the message goes to
  // the class and not to an instance.
  Class recorder = NSClassFromString("NXRecord");
  SEL sel = sel_lookup("setCategory:withError:");
  if (recorder == nullptr || sel == nullptr || class_getClassMethod(recorder, sel) == nullptr)
    return;
  objc_msgSend<void>(recorder, sel, true, Ref<NSObject>());
}

void NXAudio::setRecordCategoryWithOption(std::uint64_t options) {
  Class recorder = NSClassFromString("NXRecord");
  SEL sel = sel_lookup("setCategory:withOptions:withError:");
  if (recorder == nullptr || sel == nullptr || class_getClassMethod(recorder, sel) == nullptr)
    return;
  // The arguments must follow the selector's parts in order and type, as nothing checks them at
  // this call: the flag, then the options, then an empty error.
  objc_msgSend<void>(recorder, sel, true, options, Ref<NSObject>());
}

// ---- interruptions and release

void NXAudio::listenerInterruption() {
  // The notification centre keeps the handlers, so they hold the plugin weakly; a strong reference
  // would keep it alive for as long as it is registered.
  WeakRef<NXAudio> weak = std::static_pointer_cast<NXAudio>(self());
  NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
  center.addObserver(self(), AVAudioSessionInterruptionNotification, nullptr,
                     [weak](const Ref<NSNotification>& notification) {
                       if (const Ref<NXAudio> audio = weak.lock()) {
                         audio->handleInterruption(notification);
                       }
                     });
  center.addObserver(self(), AVAudioSessionRouteChangeNotification, nullptr,
                     [weak](const Ref<NSNotification>& notification) {
                       if (const Ref<NXAudio> audio = weak.lock()) {
                         audio->audioRouteChangeListenerCallback(notification);
                       }
                     });
  isListenerInterruption = true;
}

void NXAudio::removeListenerInterruption() {
  // Registrations are held weakly: a plugin that is gone is dropped by the centre itself.
  isListenerInterruption = false;
}

void NXAudio::handleInterruption(const Ref<NSNotification>& notification) {
  const Json& type = member(notification->userInfo(), AVAudioSessionInterruptionTypeKey);
  // Other types change nothing, so a player is not resumed from here. The page has to call play or
  // resume itself.
  if (!type.is_number_integer() || type.get<long>() != 1) return;
  // The loop walks a copy because each pause sends an event to the page, and a player created or
  // closed in response would change the dictionary under the loop.
  const auto players = m_pPlayerDic;
  for (const auto& [id, context] : players) _pausePlayer(context);
}

void NXAudio::audioRouteChangeListenerCallback(const Ref<NSNotification>& notification) {
  const Json& reason = member(notification->userInfo(), AVAudioSessionRouteChangeReasonKey);
  // Route changes for reasons other than this one let the sound continue. Here too, resuming is
  // left to the page.
  if (!reason.is_number_integer() || reason.get<long>() != 2) return;
  const auto players = m_pPlayerDic;
  for (const auto& [id, context] : players) _pausePlayer(context);
}

void NXAudio::removeContext(const std::string& id) {
  const auto found = m_pPlayerDic.find(id);
  if (found == m_pPlayerDic.end()) return;
  // The local reference keeps the context alive after the entry is erased. Erasing comes first, so
  // nothing that runs during teardown can still find the id.
  const Ref<NXPlayerContext> context = found->second;
  m_pPlayerDic.erase(found);
  context->teardown();
}

void NXAudio::closePlayer() {
  // The contexts are moved out before teardown, which leaves the member empty while each is taken
  // apart. isDiscard tells a conversion still under way that its result is no longer wanted.
  auto players = std::move(m_pPlayerDic);
  m_pPlayerDic.clear();
  for (const auto& [id, context] : players) {
    context->isDiscard = true;
    context->teardown();
  }
}

// ---- recorder

void NXAudio::recorderError(const std::string& callbackId, long code,
                            const std::string& message) const {
  toCallback_withReslut(callbackId,
                        MVRPluginResult::resultWithStatus_messageToErrorObject_withMessage(
                            MVRCommandStatus::ERROR, code, message)
                            ->toJSONString());
}

void NXAudio::Recorder_record(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  if (arguments.size() < 3 || !arguments[0].is_string()) return;
  const std::string id = arguments[0].get<std::string>();
  const std::string callbackId = NXPluginParamHelper::getStringValue(arguments[1]);
  const Json options = arguments[2].is_object() ? arguments[2] : Json::object();

  Class backendClass = NSClassFromString("NXRecord");
  // The recorder messages below are sent by selector without checks of their own, so the class
  // must declare the whole recording protocol before an instance is made.
  if (backendClass == nullptr || !class_conformsToProtocol(backendClass, ZVOrvoRecordProtocol())) {
    H5QUIUserTip::showFeatureNotFound("record");
    std::string message = ZVLocalizable::devLocalizedStringForKey(
        "%@ module is not added when packaging, please refer to %@");
    // Fills the placeholders in order, the feature name first and the help address second. Each
    // search begins at the start of the text, so a value must not itself contain "%@". A
    // translation with fewer placeholders simply leaves values out.
    for (const std::string& value : {std::string("record"), H5QUIUserTip::featureHelpURL()}) {
      const std::size_t slot = message.find("%@");
      if (slot != std::string::npos) message.replace(slot, 2, value);
    }
    return recorderError(callbackId, 1, message);
  }
  const Ref<NSObject> backend = class_createInstance(backendClass);
  const std::string unauthorized = ZVLocalizable::devLocalizedStringForKey("unauthorized");
  const std::string status =
      objc_msgSend<std::string>(backend, sel_registerName("getAuthorizationStatus"));
  // The set-up below goes on without waiting for the user's answer. A refusal reaches the page
  // later as error 2, while a grant sends nothing.
  if (status == g_mvr_string_notDetermined) {
    WeakRef<NXAudio> weak = std::static_pointer_cast<NXAudio>(self());
    Ref<NSBlock> answer = NSBlock::make(
        "v", "B", [weak, callbackId, unauthorized](void*, void** values, NSMethodSignature&) {
          // The first value is the block itself, so its one argument stands at index 1.
          const bool granted = *static_cast<bool*>(values[1]);
          const Ref<NXAudio> audio = weak.lock();
          if (!granted && audio != nullptr) audio->recorderError(callbackId, 2, unauthorized);
        });
    objc_msgSend<void>(backend, sel_registerName("requestPermission:"), Ref<NSObject>(answer));
  }
  if (status == g_mvr_string_denied) return recorderError(callbackId, 2, unauthorized);

  auto entry = std::make_shared<NXRecorderEntry>();
  entry->id = id;
  entry->callbackId = callbackId;
  entry->recorder = backend;
  const std::string filename =
      NXPluginParamHelper::getStringValueInDict_forKey_defalut(options, "filename", "_doc/");
  entry->sampleRate = numberOf(member(options, "samplerate")).value_or(8000);
  const std::string format =
      lowercase(NXPluginParamHelper::getStringValueInDict_forKey(options, "format"));
  // An unknown or missing format becomes WAV. The comparison is made in lower case, so "MP3" is
  // accepted.
  entry->format = format == "aac" || format == "amr" || format == "mp3" ? format : "wav";
  entry->channels =
      NXPluginParamHelper::getStringValueInDict_forKey(options, "channels") == "stereo" ? 2 : 1;
  entry->toAmr = entry->format == "amr";
  const std::string parameterError = ZVLocalizable::devLocalizedStringForKey("Parameter error");
  entry->finalPath = KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
      filename, "Recorder_", entry->format, false, appContext());
  // The page chooses the file name, so the resolved path must also lie where this app may write;
  // this is checked before the session or the recorder is touched.
  if (entry->finalPath.empty() ||
      !KJPathUtil::allowsWritePath_withContext(entry->finalPath, appContext())) {
    return recorderError(callbackId, 1, parameterError);
  }
  // AAC and WAV are recorded straight into their final file. The other two go through an
  // intermediate file beside it: "a.amr" is recorded as "a.amr.wav" and "a.mp3" as "a.mp3.caf".
  entry->recordedPath = entry->finalPath;
  if (entry->format == "amr") entry->recordedPath += ".wav";
  if (entry->format == "mp3") entry->recordedPath += ".caf";

  Json settings{{AVSampleRateKey, entry->sampleRate}, {AVNumberOfChannelsKey, entry->channels}};
  if (entry->format == "aac") {
    settings[AVFormatIDKey] = kAudioFormatMPEG4AAC;
    settings[AVEncoderAudioQualityKey] = 96;
  } else if (entry->format == "mp3" || entry->format == "amr") {
    // Both conversions start from plain samples: 16-bit little-endian integers. The AMR coder
    // refuses a file with any other sample format and would write no frames.
    settings[AVFormatIDKey] = kAudioFormatLinearPCM;
    settings[AVLinearPCMIsBigEndianKey] = false;
    settings[AVLinearPCMIsFloatKey] = false;
    settings[AVLinearPCMBitDepthKey] = 16;
  }
  const Ref<AVAudioSession> session = AVAudioSession::sharedInstance();
  // The session is switched off while the category changes and on again afterwards, so the
  // recorder starts under the new category.
  session->setActive_error(false, nullptr);
  setRecordCategoryWithOption(kAllowBluetooth);
  session->setActive_error(true, nullptr);

  // A recording under an id still in use ends first, without an answer: two would share the
  // microphone and the id's stop would find only the newer one.
  if (const auto previous = m_pRecorderDic->find(id)) {
    objc_msgSend<void>(previous->recorder, sel_registerName("stop"));
  }
  objc_msgSend<void>(backend, sel_registerName("createWithUrl:settings:error:"),
                     entry->recordedPath,
                     std::static_pointer_cast<NSObject>(NSDictionary::dictionaryWithJSON(settings)),
                     Ref<NSObject>());
  objc_msgSend<bool>(backend, sel_registerName("prepareToStart"));
  // A recorder that does not start never enters the table, so a later stop for this id does not
  // find it and the page gets just this error.
  if (!objc_msgSend<bool>(backend, sel_registerName("start"))) {
    return recorderError(callbackId, 1, parameterError);
  }
  m_pRecorderDic->put(entry);
  if (entry->format == "mp3") {
    // Its own thread rather than a global queue: the task lives as long as the recording, and
    // the run loop waits for queued background work to settle, which would then never happen.
    const std::shared_ptr<NXRecorderTable> table = m_pRecorderDic;
    // The thread shares ownership of the table and the entry and does not refer to the plugin, so
    // it can outlive it.
    std::thread([table, entry] { NXMp3Converter::run(table, entry); }).detach();
  }
}

void NXAudio::Recorder_pause(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  if (arguments.empty() || !arguments[0].is_string()) return;
  if (const auto entry = m_pRecorderDic->find(arguments[0].get<std::string>())) {
    objc_msgSend<void>(entry->recorder, sel_registerName("pause"));
  }
}

// Reports the final file and not the intermediate one, as a path relative to the app, which is the
// form the page can pass back as a player's source.
void NXAudio::answerRecording(const std::shared_ptr<NXRecorderEntry>& entry) const {
  toCallback_withReslut(entry->callbackId,
                        MVRPluginResult::resultWithStatus_messageAsString(
                            MVRCommandStatus::OK,
                            KJPathUtil::relativePath_withContext(entry->finalPath, appContext()))
                            ->toJSONString());
}

void NXAudio::Recorder_stop(Ref<NXMethod> method) {
  const Json& arguments = method->arguments();
  if (arguments.empty() || !arguments[0].is_string()) return;
  const auto entry = m_pRecorderDic->find(arguments[0].get<std::string>());
  if (entry != nullptr) {
    // The recorder is stopped before any conversion is queued, so the coder does not read a file
    // that is still growing.
    objc_msgSend<void>(entry->recorder, sel_registerName("stop"));
    WeakRef<NXAudio> weak = std::static_pointer_cast<NXAudio>(self());
    const std::shared_ptr<NXRecorderTable> table = m_pRecorderDic;
    const auto background = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    if (entry->toAmr) {
      dispatch_async(background, [weak, table, entry] {
        const int frames =
            VoiceConverter::wavToAmr_amrSavePath(entry->recordedPath, entry->finalPath);
        // Without a frame the recording is kept as the WAV file and the page is told.
        if (frames > 0) {
          // The error-code form of remove does not throw, so a file that cannot be deleted does
          // not spoil a successful conversion.
          std::error_code ignored;
          std::filesystem::remove(entry->recordedPath, ignored);
        }
        dispatch_async(dispatch_get_main_queue(), [weak, table, entry, frames] {
          // The entry stays in the table until the conversion is over and leaves it even when the
          // plugin is gone, since the table is held by the task itself.
          table->remove(entry);
          const Ref<NXAudio> audio = weak.lock();
          if (audio == nullptr) return;
          if (frames > 0) return audio->answerRecording(entry);
          audio->recorderError(entry->callbackId, 1, "AMR conversion failed");
        });
      });
    } else if (entry->format == "mp3") {
      // Unlike an AMR entry, this one leaves the table before the wait begins, as its conversion
      // has been running since the recording started.
      table->remove(entry);
      dispatch_async(background, [weak, entry] {
        // Waits for the converter thread to mark the entry finished, looking every 0.1 seconds.
        // The wait stands on a background queue because sleeping on the main one would freeze the
        // app.
        while (!entry->finished) {
          std::this_thread::sleep_for(std::chrono::duration<double>(kMp3PollSeconds));
        }
        dispatch_async(dispatch_get_main_queue(), [weak, entry] {
          if (const Ref<NXAudio> audio = weak.lock()) audio->answerRecording(entry);
        });
      });
    } else {
      // AAC and WAV recordings already lie in their final file, so the page is answered at once.
      answerRecording(entry);
      table->remove(entry);
    }
  }
  // Ends the recording category even when no recording was found under the id. catType is not
  // consulted here; the next start of a player applies it again.
  AVAudioSession::sharedInstance()->setCategory_error(AVAudioSessionCategoryPlayback, nullptr);
}

void NXAudio::closeRecorder() {
  // takeAll empties the table in one step, so no entry can be stopped twice. The page gets no
  // answer for these recordings, and one already stopped but still converting is left to finish.
  for (const auto& [id, entry] : m_pRecorderDic->takeAll()) {
    if (objc_msgSend<bool>(entry->recorder, sel_registerName("isRecording"))) {
      objc_msgSend<void>(entry->recorder, sel_registerName("stop"));
    }
  }
}
