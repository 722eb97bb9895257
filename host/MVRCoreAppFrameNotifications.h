#pragma once

// What a window tells the rest of the host, posted on the main thread with the frame as the
// notification's object unless a line says otherwise. (Recovery after a lost page process is
// the web engine's: MVRCoreAppFrameRecoveryEventName.)
inline constexpr const char* MVRCoreAppFrameWillLoadNotificationKey =
    "MVRCoreAppFrameWillLoadNotificationKey";
// Object: [frame, fraction 0...1].
inline constexpr const char* MVRCoreAppFrameProgressChangeNotificationKey =
    "MVRCoreAppFrameProgressChangeNotificationKey";
inline constexpr const char* MVRCoreAppFrameDidLoadNotificationKey =
    "MVRCoreAppFrameDidLoadNotificationKey";
inline constexpr const char* MVRCoreAppFrameLoadFailedNotificationKey =
    "MVRCoreAppFrameLoadFailedNotificationKey";
inline constexpr const char* MVRCoreAppFrameRenderingNotificationKey =
    "MVRCoreAppFrameRenderingNotificationKey";
inline constexpr const char* MVRCoreAppFrameRenderedNotificationKey =
    "MVRCoreAppFrameRenderedNotificationKey";
inline constexpr const char* MVRCoreAppFrameShowNotificationKey =
    "MVRCoreAppFrameShowNotificationKey";
inline constexpr const char* MVRCoreAppFrameHideNotificationKey =
    "MVRCoreAppFrameHideNotificationKey";
inline constexpr const char* MVRCoreAppFrameTitleUpdaedNotificationKey =
    "MVRCoreAppFrameTitleUpdaedNotificationKey";
inline constexpr const char* MVRCoreAppFrameResizeNotificationKey =
    "MVRCoreAppFrameResizeNotificationKey";
// User info: {"x", "y"} of the finger in the container, in points.
inline constexpr const char* MVRCoreAppFramePopGestureStartNotificationKey =
    "MVRCoreAppFramePopGestureStartNotificationKey";
inline constexpr const char* MVRCoreAppFramePopGestureMoveNotificationKey =
    "MVRCoreAppFramePopGestureMoveNotificationKey";
// User info adds {"result": "close" | "hide" | "cancel"}.
inline constexpr const char* MVRCoreAppFramePopGestureEndNotificationKey =
    "MVRCoreAppFramePopGestureEndNotificationKey";
inline constexpr const char* MVRCoreAppFrameMaskClickNotificationKey =
    "MVRCoreAppFrameMaskClickNotificationKey";
inline constexpr const char* MVRCoreAppFrameSlideBounceNotificationKey =
    "MVRCoreAppFrameSlideBounceNotificationKey";
inline constexpr const char* MVRCoreAppFrameRefreshTableHeaderEndNotificationKey =
    "MVRCoreAppFrameRefreshTableHeaderEndNotificationKey";
inline constexpr const char* MVRCoreAppFrameOverrideUrlLoadingNotificationKey =
    "MVRCoreAppFrameOverrideUrlLoadingNotificationKey";
// Object: none; user info {"NwindowId", "text", "focus"}.
inline constexpr const char* MVRCoreAppFrameTitleNViewSearchInputChangedNotificationKey =
    "MVRCoreAppFrameTitleNViewSearchInputChangedNotificationKey";
inline constexpr const char* MVRCoreAppFrameTitleNViewSearchInputConfirmedNotificationKey =
    "MVRCoreAppFrameTitleNViewSearchInputConfirmedNotificationKey";
inline constexpr const char* MVRCoreAppFrameTitleNViewSearchInputClickedNotificationKey =
    "MVRCoreAppFrameTitleNViewSearchInputClickedNotificationKey";
inline constexpr const char* MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey =
    "MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey";
// Object: the group; user info {"id": group id, "page": selected index}.
inline constexpr const char* H5CoreWebviewGroupSelectchanged = "H5CoreWebviewGroupSelectchanged";
