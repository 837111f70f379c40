#pragma once
// Platform: what the game asks of the operating system. On desktop these are stand-ins: no
// iOS, launch extras come from the command line, "send the app to the back" closes the
// window, URLs are handed to the desktop's opener.

#include <functional>
#include <string>

namespace eng {

class Platform {
 public:
  static bool IsIOS();
  static bool IsAndroid();
  // A web page: it cannot close itself.
  static bool IsBrowser();
  // Opens a link with the system (the store page on a phone).
  static void OpenURL(const std::string& url);
  // The launch intent's string extra `key`, or "" when absent.
  static std::string LaunchExtra(const std::string& key);
  static void SetLaunchExtra(const std::string& key, const std::string& value);
  // Folder for the app's own files (the bot's output lives under it).
  static std::string PersistentDataPath();
  // Sends the app to the background (Android); on desktop it ends the app. Failures of the
  // Java bridge propagate as eng::JavaError.
  static void MoveTaskToBack();
  // The Android API level; 0 elsewhere.
  static int SdkLevel();
  // Ask the app loop to end after this frame (desktop stand-in for leaving the app).
  static void RequestQuit();
  static bool QuitRequested();
  // True when the save cannot outlive this visit (a web page whose browser refuses storage);
  // none: it always can.
  static inline std::function<bool()> saveForVisitOnly;
  // How much of the game's data is in, 0..1 (a web page fetches its second package while the
  // intro plays); none: all of it.
  static inline std::function<float()> dataArrived;
  static float DataArrived() { return dataArrived ? dataArrived() : 1.0f; }
  // What OpenURL was last asked to open (tests).
  static inline std::string lastOpenedURL;
  // No launch extras, no quit asked for, nothing opened (tests, a second run).
  static void Reset();
};

}  // namespace eng
