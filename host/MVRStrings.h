// The host's string constants: option keys, event names and status words. An event-name
// constant that forms a handler name equals that handler's suffix.
#pragma once

// The constants are pointers to literals, so == between two of them compares addresses; compare
// the text instead, for instance through std::string. Being inline, each is one object shared by
// the files that include this header.
inline constexpr const char* g_mvr_string_authorized = "authorized";
inline constexpr const char* g_mvr_string_denied = "denied";
inline constexpr const char* g_mvr_string_notDetermined = "notDetermined";
// MVRTitleNView reads "title" and "text" from its style through literals of its own, so a new
// spelling here does not reach it.
inline constexpr const char* g_mvr_string_title = "title";
inline constexpr const char* g_mvr_string_message = "message";
inline constexpr const char* g_mvr_string_code = "code";
inline constexpr const char* g_mvr_string_type = "type";
inline constexpr const char* g_mvr_string_success = "success";
// "fail" here, "error" and "failed" below are three different texts, and a comparison with one
// does not match the others.
inline constexpr const char* g_mvr_string_fail = "fail";
inline constexpr const char* g_mvr_string_light = "light";
inline constexpr const char* g_mvr_string_dark = "dark";
// All lower case: JSON keys are case-sensitive, so "appId" would be another key.
inline constexpr const char* g_mvr_string_appid = "appid";
inline constexpr const char* g_mvr_string_stream = "stream";
// MVRShortcutServer looks up "name" in the shortcut's options with its own literal, so the two
// spellings have to stay equal.
inline constexpr const char* g_mvr_string_name = "name";
inline constexpr const char* g_mvr_string_icon = "icon";
inline constexpr const char* g_mvr_string_readyState = "readyState";
// A key apart from "statusText" below, although one text begins with the other.
inline constexpr const char* g_mvr_string_status = "status";
inline constexpr const char* g_mvr_string_header = "header";
inline constexpr const char* g_mvr_string_statusText = "statusText";
inline constexpr const char* g_mvr_string_totalSize = "totalSize";
inline constexpr const char* g_mvr_string_responseText = "responseText";
inline constexpr const char* g_mvr_string_revSize = "revSize";
inline constexpr const char* g_mvr_string_error = "error";
// Position answers (geolocation).
inline constexpr const char* g_mvr_string_timestamp = "timestamp";
inline constexpr const char* g_mvr_string_velocity = "velocity";
inline constexpr const char* g_mvr_string_altitudeAccuracy = "altitudeAccuracy";
// Not to be mixed up with "altitudeAccuracy" above, which is a separate key.
inline constexpr const char* g_mvr_string_accuracy = "accuracy";
inline constexpr const char* g_mvr_string_heading = "heading";
inline constexpr const char* g_mvr_string_altitude = "altitude";
inline constexpr const char* g_mvr_string_latitude = "latitude";
inline constexpr const char* g_mvr_string_longitude = "longitude";
inline constexpr const char* g_mvr_string_orientation = "orientation";
inline constexpr const char* g_mvr_string_width = "width";
inline constexpr const char* g_mvr_string_height = "height";
inline constexpr const char* g_mvr_string_bps = "bps";
// One lower-case word, unlike the camel-case keys around it such as "totalSize".
inline constexpr const char* g_mvr_string_filename = "filename";
// Windows: descriptors, animation, keys and the event names pages listen to (each event's
// text is also the suffix of the window plugin's handler for it).
inline constexpr const char* g_mvr_string_extras = "extras";
// "id" and "uuid" are separate keys, and neither stands in for the other.
inline constexpr const char* g_mvr_string_id = "id";
inline constexpr const char* g_mvr_string_uuid = "uuid";
inline constexpr const char* g_mvr_string_none = "none";
inline constexpr const char* g_mvr_string_target = "target";
inline constexpr const char* g_mvr_string_back = "back";
// A text of its own beside "back". Where an event's text is also a handler's suffix, changing even
// its case means renaming the handler with it.
inline constexpr const char* g_mvr_string_backbutton = "backbutton";
inline constexpr const char* g_mvr_string_close = "close";
// "loaded" and "loading", like "rendered" and "rendering" below, are distinct words a few letters
// apart; using the constants lets the compiler catch a slip that a literal would hide.
inline constexpr const char* g_mvr_string_loaded = "loaded";
inline constexpr const char* g_mvr_string_titleUpdate = "titleUpdate";
inline constexpr const char* g_mvr_string_loading = "loading";
inline constexpr const char* g_mvr_string_failed = "failed";
inline constexpr const char* g_mvr_string_show = "show";
inline constexpr const char* g_mvr_string_hide = "hide";
inline constexpr const char* g_mvr_string_popGesture = "popGesture";
inline constexpr const char* g_mvr_string_maskClick = "maskClick";
inline constexpr const char* g_mvr_string_recovery = "recovery";
inline constexpr const char* g_mvr_string_slideBounce = "slideBounce";
// Lower-case "changed" here but a capital in "progressChanged": the spelling follows no single
// pattern, so take it from the constant.
inline constexpr const char* g_mvr_string_selectchanged = "selectchanged";
inline constexpr const char* g_mvr_string_rendered = "rendered";
inline constexpr const char* g_mvr_string_resize = "resize";
inline constexpr const char* g_mvr_string_rendering = "rendering";
// Identifier and text differ: the name ends in "progresschange", the value is "progressChanged".
// Whatever is matched or sent is the value.
inline constexpr const char* g_mvr_string_progresschange = "progressChanged";
inline constexpr const char* g_mvr_string_pullToRefresh = "pullToRefresh";
// The identifiers of the four search words leave out the "titleNView" that their texts start with.
// MVRTitleNView posts notifications for the same four kinds of event: changed, confirmed, clicked
// and focus changed.
inline constexpr const char* g_mvr_string_searchInputChanged = "titleNViewSearchInputChanged";
inline constexpr const char* g_mvr_string_searchInputConfirmed = "titleNViewSearchInputConfirmed";
inline constexpr const char* g_mvr_string_searchInputClicked = "titleNViewSearchInputClicked";
// MVRTitleNView's focus notification covers both gaining and losing focus; its "focus" entry, the
// text "true" or "false", tells them apart.
inline constexpr const char* g_mvr_string_searchInputFocusChanged =
    "titleNViewSearchInputFocusChanged";
// Photo and camera options.
inline constexpr const char* g_mvr_string_left = "left";
inline constexpr const char* g_mvr_string_top = "top";
inline constexpr const char* g_mvr_string_animation = "animation";
inline constexpr const char* g_mvr_string_filter = "filter";
inline constexpr const char* g_mvr_string_video = "video";
inline constexpr const char* g_mvr_string_png = "png";
// "jpg" does not equal "jpeg" in a plain text comparison.
inline constexpr const char* g_mvr_string_jpg = "jpg";
inline constexpr const char* g_mvr_string_popover = "popover";
// Window loading, options and metrics.
inline constexpr const char* g_mvr_string_url = "url";
// The other edge words are elsewhere: "left" and "top" in the group above, "right" at the end of
// this one.
inline constexpr const char* g_mvr_string_bottom = "bottom";
inline constexpr const char* g_mvr_string_center = "center";
inline constexpr const char* g_mvr_string_position = "position";
inline constexpr const char* g_mvr_string_dock = "dock";
inline constexpr const char* g_mvr_string_background = "background";
inline constexpr const char* g_mvr_string_margin = "margin";
inline constexpr const char* g_mvr_string_opacity = "opacity";
inline constexpr const char* g_mvr_string_right = "right";
// Dialog options (alerts, sheets, toasts, pickers, previews, menus).
inline constexpr const char* g_mvr_string_cancel = "cancel";
inline constexpr const char* g_mvr_string_style = "style";
inline constexpr const char* g_mvr_string_index = "index";
// Capital URL here, while the plain "url" key is lower case.
inline constexpr const char* g_mvr_string_baseURL = "baseURL";
inline constexpr const char* g_mvr_string_duration = "duration";
// long is a C++ keyword, so the word can be an identifier only with the prefix.
inline constexpr const char* g_mvr_string_long = "long";
inline constexpr const char* g_mvr_string_align = "align";
inline constexpr const char* g_mvr_string_tag = "tag";
inline constexpr const char* g_mvr_string_src = "src";
inline constexpr const char* g_mvr_string_color = "color";
inline constexpr const char* g_mvr_string_text = "text";
inline constexpr const char* g_mvr_string_fontSrc = "fontSrc";
inline constexpr const char* g_mvr_string_family = "family";
// Differs from "style" above by one letter and is a separate key.
inline constexpr const char* g_mvr_string_styles = "styles";
// Two-view animation words (a page's words, as the windows' animations spell them).
inline constexpr const char* g_mvr_string_slide_in_right = "slide_in_right";
inline constexpr const char* g_mvr_string_slide_out_right = "slide_out_right";
