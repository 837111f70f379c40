#include "engine/Java.h"

#include <cassert>
#include <vector>

#include "engine/Log.h"

#if defined(__ANDROID__)
#include <SDL2/SDL.h>
#endif

namespace eng {

namespace {

[[maybe_unused]] constexpr const char* NoVmLine = "[Java] no Java VM: Android calls are off";

}  // namespace

// Gives up its own reference before taking the other's, and empties `other` so that its destructor
// deletes nothing. Without the self test, Reset would delete the very reference being kept.
JObject& JObject::operator=(JObject&& other) noexcept {
  if (this != &other) {
    Reset();
    ref = other.ref;
    other.ref = nullptr;
  }
  return *this;
}

#if defined(LUNCHBOX_HAS_JNI)

namespace {

// Plain values only: the state must outlive every static JObject, which may still release its
// reference while statics are destroyed at exit.
struct State {
  JavaVM* vm = nullptr;
  jobject activity = nullptr;  // global reference given by Attach
  bool attached = false;       // a test gave the VM and the activity
  bool looked = false;         // the lookup for a VM ran
};
// constinit demands constant initialisation, so the state is ready even for a static constructor
// that calls in here before main.
constinit State s{};

// Deletes a local reference when the scope ends, also when a JavaError leaves it.
template <class T>
class Local {
 public:
  Local(JNIEnv* env, T obj) : env(env), obj(obj) {}
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;
  ~Local() {
    // DeleteLocalRef is one of the JNI functions allowed while an exception is pending, so a Local
    // may go out of scope at any point.
    if (obj) env->DeleteLocalRef(obj);
  }
  T Get() const { return obj; }
  explicit operator bool() const { return obj != nullptr; }

 private:
  JNIEnv* env;
  T obj;
};

JavaVM* FindVm() {
  // A failed lookup counts as an answer too: later calls return null at once and the line is not
  // logged again. Detach clears the flag.
  if (s.vm || s.looked) return s.vm;
  s.looked = true;
#if defined(__ANDROID__)
  if (auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv())) env->GetJavaVM(&s.vm);
#endif
  if (!s.vm) Log::Info(NoVmLine);
  return s.vm;
}

// The env of a thread already attached to the VM (used where nothing may be attached anew).
JNIEnv* AttachedEnv() {
  void* env = nullptr;
  if (!s.vm || s.vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
}

// Java strings are UTF-16; the game's are UTF-8. Lone surrogates become U+FFFD.
std::string ToUtf8(JNIEnv* env, jstring text) {
  if (!text) return "";
  std::vector<jchar> units(env->GetStringLength(text));
  // Copies the UTF-16 units, so nothing has to be released afterwards. GetStringUTFChars would
  // give modified UTF-8, which writes characters above U+FFFF as two encoded surrogates.
  env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), units.data());

  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // A high surrogate counts only with a low one right behind it; at the end of the text it falls
    // through to U+FFFD. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and ++i skips
    // the second half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // The size of the code point picks one to four bytes, six bits in each trailing byte. U+20AC
    // takes three: E2 82 AC. U+1F600 takes four: F0 9F 98 80.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The throwable's toString(), or a generic text when even that fails.
std::string Describe(JNIEnv* env, jthrowable error) {
  // Must start with no exception pending. One raised in here is cleared and replaced by the
  // fallback, so the caller still reports the original failure.
  std::string fallback = "Java exception";
  if (!error) return fallback;
  Local<jclass> type(env, env->GetObjectClass(error));
  jmethodID toString = env->GetMethodID(type.Get(), "toString", "()Ljava/lang/String;");
  if (!toString) {
    env->ExceptionClear();
    return fallback;
  }
  Local<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(error, toString)));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return fallback;
  }
  return ToUtf8(env, text.Get());
}

// Turns a pending Java exception into a JavaError naming `what`; the exception is cleared first.
void Check(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return;
  // The order matters: the throwable is fetched while still pending, then cleared, because
  // Describe makes JNI calls that are forbidden with an exception pending.
  Local<jthrowable> error(env, env->ExceptionOccurred());
  env->ExceptionClear();
  throw JavaError(std::string(what) + ": " + Describe(env, error.Get()));
}

// Keys are the game's own ASCII names, where modified and standard UTF-8 agree.
jstring NewString(JNIEnv* env, const std::string& ascii) {
  // NewStringUTF stops at a zero byte, so that is ruled out as well. With NDEBUG the assert
  // vanishes and `c` is unused, hence maybe_unused.
  for ([[maybe_unused]] char c : ascii) assert(c > 0 && static_cast<unsigned char>(c) < 0x80);
  jstring text = env->NewStringUTF(ascii.c_str());
  Check(env, "NewStringUTF");
  return text;
}

// Looks in the target's own class, which finds inherited methods too. A missing method leaves an
// exception that Check reports under `name`. The id outlives the class reference deleted here,
// since the live target keeps its class loaded.
jmethodID Method(JNIEnv* env, jobject target, const char* name, const char* signature) {
  Local<jclass> type(env, env->GetObjectClass(target));
  jmethodID method = env->GetMethodID(type.Get(), name, signature);
  Check(env, name);
  return method;
}

// A local reference to the current activity.
jobject CurrentActivity(JNIEnv* env) {
  jobject activity = nullptr;
  if (s.attached) {
    // The caller deletes what it gets as a local reference, so the stored global one is never
    // handed out itself. SDL's function also returns a local reference, which makes both branches
    // alike to the caller.
    if (s.activity) activity = env->NewLocalRef(s.activity);
  } else {
#if defined(__ANDROID__)
    activity = static_cast<jobject>(SDL_AndroidGetActivity());
#endif
  }
  Check(env, "activity");
  if (!activity) throw JavaError("no activity");
  return activity;
}

// Null passes through as null, which is how a missing service becomes an empty JObject. The local
// reference stays the caller's to delete.
jobject NewGlobal(JNIEnv* env, jobject local) {
  if (!local) return nullptr;
  jobject global = env->NewGlobalRef(local);
  Check(env, "NewGlobalRef");
  // Running out of references can show as a plain null without an exception, which Check would not
  // notice.
  if (!global) throw JavaError("NewGlobalRef: out of global references");
  return global;
}

}  // namespace

// Runs inside the destructor and the noexcept move, so it uses AttachedEnv, which answers null
// where Env would throw.
void JObject::Reset() {
  if (!ref) return;
  // Never attaches a thread: at exit or after Detach the reference is left to the VM.
  if (JNIEnv* env = AttachedEnv()) env->DeleteGlobalRef(static_cast<jobject>(ref));
  ref = nullptr;
}

bool Java::Available() { return FindVm() != nullptr; }

JNIEnv* Java::Env() {
  JavaVM* vm = FindVm();
  if (!vm) throw JavaError("no Java VM");
#if defined(__ANDROID__)
  // SDL attaches the calling thread on demand and detaches it when the thread ends.
  if (!s.attached) {
    if (auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv())) return env;
    throw JavaError("no JNIEnv");
  }
#endif
  // Reached with a VM given by Attach, or off Android. The thread must have been attached to the
  // VM beforehand.
  JNIEnv* env = AttachedEnv();
  if (!env) throw JavaError("thread not attached to the Java VM");
  return env;
}

JObject Java::Activity() {
  JNIEnv* env = Env();
  Local<jobject> activity(env, CurrentActivity(env));
  return JObject(NewGlobal(env, activity.Get()));
}

std::string Java::LaunchExtra(const std::string& key) {
  JNIEnv* env = Env();
  Local<jobject> activity(env, CurrentActivity(env));
  jmethodID getIntent = Method(env, activity.Get(), "getIntent", "()Landroid/content/Intent;");
  Local<jobject> intent(env, env->CallObjectMethod(activity.Get(), getIntent));
  Check(env, "getIntent");
  if (!intent) return "";

  jmethodID getStringExtra =
      Method(env, intent.Get(), "getStringExtra", "(Ljava/lang/String;)Ljava/lang/String;");
  Local<jstring> name(env, NewString(env, key));
  Local<jstring> value(env,
                       static_cast<jstring>(env->CallObjectMethod(intent.Get(), getStringExtra, name.Get())));
  Check(env, "getStringExtra");
  return ToUtf8(env, value.Get());
}

bool Java::MoveTaskToBack() {
  JNIEnv* env = Env();
  Local<jobject> activity(env, CurrentActivity(env));
  jmethodID moveTaskToBack = Method(env, activity.Get(), "moveTaskToBack", "(Z)Z");
  // The argument is Android's nonRoot flag: true moves the task even when this activity is not at
  // its root.
  jboolean moved = env->CallBooleanMethod(activity.Get(), moveTaskToBack, JNI_TRUE);
  Check(env, "moveTaskToBack");
  return moved == JNI_TRUE;
}

JObject Java::Vibrator() {
  JNIEnv* env = Env();
  Local<jobject> activity(env, CurrentActivity(env));
  jmethodID getSystemService =
      Method(env, activity.Get(), "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;");
  Local<jstring> name(env, NewString(env, "vibrator"));
  Local<jobject> service(env, env->CallObjectMethod(activity.Get(), getSystemService, name.Get()));
  Check(env, "getSystemService");
  return JObject(NewGlobal(env, service.Get()));
}

int Java::SdkInt() {
  JNIEnv* env = Env();
  // JNI wants the binary name: slashes for the package and a dollar sign before the nested class.
  Local<jclass> version(env, env->FindClass("android/os/Build$VERSION"));
  Check(env, "android.os.Build$VERSION");
  jfieldID sdkInt = env->GetStaticFieldID(version.Get(), "SDK_INT", "I");
  Check(env, "SDK_INT");
  return env->GetStaticIntField(version.Get(), sdkInt);
}

void Java::Vibrate(const JObject& vibrator, std::int64_t ms, int amplitude, int sdk) {
  if (!vibrator) throw JavaError("no vibrator");
  JNIEnv* env = Env();
  // Borrowed from the JObject, which still owns it, so it must not go into a Local.
  auto target = static_cast<jobject>(vibrator.ref);

  // 26 takes the effect path and 25 the legacy one. VibrationEffect does not exist below 26, so
  // looking it up there would fail.
  if (sdk > 25) {
    Local<jclass> effects(env, env->FindClass("android/os/VibrationEffect"));
    Check(env, "android.os.VibrationEffect");
    jmethodID createOneShot =
        env->GetStaticMethodID(effects.Get(), "createOneShot", "(JI)Landroid/os/VibrationEffect;");
    Check(env, "createOneShot");
    // The arguments are variadic and read by the signature (JI), so the casts must give exactly a
    // 64-bit and then a 32-bit integer.
    Local<jobject> effect(env,
                          env->CallStaticObjectMethod(effects.Get(), createOneShot, static_cast<jlong>(ms),
                                                      static_cast<jint>(amplitude)));
    Check(env, "createOneShot");
    jmethodID vibrate = Method(env, target, "vibrate", "(Landroid/os/VibrationEffect;)V");
    env->CallVoidMethod(target, vibrate, effect.Get());
    Check(env, "vibrate");
    return;
  }

  // Before API level 26 there is no amplitude.
  jmethodID vibrate = Method(env, target, "vibrate", "(J)V");
  env->CallVoidMethod(target, vibrate, static_cast<jlong>(ms));
  Check(env, "vibrate");
}

void Java::Attach(JavaVM* vm, jobject activity) {
  // Comes first because the old activity must be released through the old VM, which the next line
  // overwrites.
  Detach();
  s.vm = vm;
  s.attached = true;
  s.looked = true;
  // Env reads `vm` and `attached`, so both must be set by now.
  if (activity) s.activity = NewGlobal(Env(), activity);
}

void Java::Detach() {
  if (s.activity) {
    if (JNIEnv* env = AttachedEnv()) env->DeleteGlobalRef(s.activity);
  }
  s = State{};
}

#else                         // no jni.h: there is never a VM

namespace {

void LogNoVmOnce() {
#if !defined(__EMSCRIPTEN__)  // a web page has no phone behind it: nothing to say
  static bool logged = false;
  if (!logged) Log::Info(NoVmLine);
  logged = true;
#endif
}

// noreturn lets the value-returning stubs below end without a return statement.
[[noreturn]] void NoVm() {
  LogNoVmOnce();
  throw JavaError("no Java VM");
}

}  // namespace

// No global reference is ever created in this build, so there is nothing to delete.
void JObject::Reset() { ref = nullptr; }

bool Java::Available() {
  LogNoVmOnce();
  return false;
}

JObject Java::Activity() { NoVm(); }
std::string Java::LaunchExtra(const std::string&) { NoVm(); }
bool Java::MoveTaskToBack() { NoVm(); }
JObject Java::Vibrator() { NoVm(); }
int Java::SdkInt() { NoVm(); }
void Java::Vibrate(const JObject&, std::int64_t, int, int) { NoVm(); }

#endif

}  // namespace eng
