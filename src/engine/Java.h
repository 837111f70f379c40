#pragma once
// Java: the Android Java bridge, the few calls the game makes into the app's Java side: the
// current activity, its launch intent's string extras, sending the task to the back, the
// vibrator service, the API level and a one-shot vibration.
//
// On Android the JNIEnv and the activity come from SDL, whose Java activity hosts us. On a
// desktop there is no Java VM: the first call looks for one, fails, logs that once, and every
// call from then on throws JavaError without another line. Tests attach a VM and an activity
// of their own (Attach).
//
// Errors: every failure is a JavaError (no VM, no activity, a missing class or method, an
// exception thrown on the Java side). A Java exception is always cleared before the JavaError
// is thrown, and every local reference made by a call is deleted before it returns or throws,
// so a failure never leaves a pending exception or a leaked reference behind (NOTE: on Android
// the game's thread stays inside one native call for the whole run, so a leaked local
// reference would never be freed and the table would overflow). Callers decide:
// the haptics swallow errors, leaving the app lets them reach its caller.
//
// Everything runs on the engine's main thread.

#include <cstdint>
#include <stdexcept>
#include <string>

#if defined(LUNCHBOX_HAS_JNI)
#include <jni.h>
#endif

namespace eng {

class JavaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An owned global reference to a Java object, or none. Moving passes the reference on; the
// destructor deletes it.
class JObject {
 public:
  JObject() = default;
  JObject(const JObject&) = delete;
  JObject& operator=(const JObject&) = delete;
  JObject(JObject&& other) noexcept : ref(other.ref) { other.ref = nullptr; }
  JObject& operator=(JObject&& other) noexcept;
  ~JObject() { Reset(); }

  explicit operator bool() const { return ref != nullptr; }
  // Deletes the reference; the handle is none afterwards.
  void Reset();

 private:
  friend class Java;
  explicit JObject(void* globalRef) : ref(globalRef) {}
  void* ref = nullptr;  // a jobject global reference
};

class Java {
 public:
  // Whether a Java VM can be reached (runs the one-time lookup; never throws).
  static bool Available();

  // The current activity.
  static JObject Activity();
  // getIntent().getStringExtra(key) of the current activity; "" when the intent or the extra
  // is absent.
  static std::string LaunchExtra(const std::string& key);
  // moveTaskToBack(true) on the current activity; its answer (false: the task did not move).
  static bool MoveTaskToBack();
  // getSystemService("vibrator") of the current activity; none when the device has none.
  static JObject Vibrator();
  // android.os.Build$VERSION.SDK_INT.
  static int SdkInt();
  // One vibration of `ms` milliseconds on `vibrator`. From API level 26 (`sdk` > 25) a one-shot
  // effect with `amplitude` (1..255); below that the legacy vibrate(ms), which has no amplitude.
  static void Vibrate(const JObject& vibrator, std::int64_t ms, int amplitude, int sdk);

#if defined(LUNCHBOX_HAS_JNI)
  // Tests: use `vm` and `activity` instead of SDL's. The activity is held as a new global
  // reference; the caller keeps its own.
  static void Attach(JavaVM* vm, jobject activity);
  // Tests: forget the attached VM and activity; the next call looks for a VM again.
  static void Detach();
  // The calling thread's JNIEnv (throws JavaError without a VM).
  static JNIEnv* Env();
#endif
};

}  // namespace eng
