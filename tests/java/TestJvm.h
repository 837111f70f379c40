#pragma once
// One Java VM for the whole test binary (a process can create only one), with the stand-in
// Android classes of tests/java on its class path, and helpers to drive the stand-ins through
// lunchbox.Probe. Only built when the tests link libjvm (LUNCHBOX_TEST_JVM).
//
// The VM checks every JNI call (-Xcheck:jni) and its complaints (a call made with an exception
// pending or unchecked, too many live local references, ...) are collected in Messages(), so
// tests can fail on them instead of only printing them.

#if defined(LUNCHBOX_TEST_JVM)

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Java.h"

namespace testjvm {

// What the VM printed since the last ExpectCleanJni.
inline std::string& Messages() {
  static std::string messages;
  return messages;
}

inline jint JNICALL Collect(FILE*, const char* format, va_list args) {
  char line[2048];
  int n = std::vsnprintf(line, sizeof line, format, args);
  Messages() += line;
  return n;
}

// The VM, created on first use on the calling (main) thread; null when it cannot start.
inline JavaVM* Vm() {
  static JavaVM* vm = [] {
    std::string classPath = std::string("-Djava.class.path=") + LUNCHBOX_TEST_JAVA_CLASSES;
    // -Xrs leaves the process's signals to the test runner; the last three keep the VM small.
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                              {const_cast<char*>("-Xcheck:jni"), nullptr},
                              {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&Collect)},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-Xmx64m"), nullptr},
                              {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
                              {const_cast<char*>("-XX:-UsePerfData"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return (JavaVM*)nullptr;
    return created;
  }();
  return vm;
}

inline JNIEnv* Env() {
  void* env = nullptr;
  Vm()->GetEnv(&env, JNI_VERSION_1_6);
  return static_cast<JNIEnv*>(env);
}

// Fails the test on a pending exception (and clears it, so the next call can run).
inline void ExpectNoException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return;
  env->ExceptionDescribe();
  env->ExceptionClear();
  ADD_FAILURE() << "unexpected Java exception";
}

inline jclass Probe(JNIEnv* env) {
  jclass probe = env->FindClass("lunchbox/Probe");
  ExpectNoException(env);
  return probe;
}

// Fails the test when the VM complained about the JNI calls made since the last check.
inline void ExpectCleanJni() {
  EXPECT_EQ(Messages(), "");
  Messages().clear();
}

// Clears the recorded calls and the failure switch, and sets the API level to `sdk`.
inline void Reset(int sdk = 0) {
  JNIEnv* env = Env();
  jclass probe = Probe(env);
  env->CallStaticVoidMethod(probe, env->GetStaticMethodID(probe, "reset", "()V"));
  ExpectNoException(env);
  env->DeleteLocalRef(probe);
  jclass version = env->FindClass("android/os/Build$VERSION");
  ExpectNoException(env);
  env->SetStaticIntField(version, env->GetStaticFieldID(version, "SDK_INT", "I"), sdk);
  env->DeleteLocalRef(version);
  ExpectNoException(env);
}

// The stand-in calls made since Reset, oldest first, separated by ";".
inline std::string Calls() {
  JNIEnv* env = Env();
  jclass probe = Probe(env);
  auto text = static_cast<jstring>(
      env->CallStaticObjectMethod(probe, env->GetStaticMethodID(probe, "calls", "()Ljava/lang/String;")));
  ExpectNoException(env);
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string calls = chars;
  env->ReleaseStringUTFChars(text, chars);
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(probe);
  return calls;
}

// Makes the stand-in method `method` throw an IllegalStateException("<method> failed").
inline void FailIn(const char* method) {
  JNIEnv* env = Env();
  jclass probe = Probe(env);
  jstring name = env->NewStringUTF(method);
  env->CallStaticVoidMethod(probe, env->GetStaticMethodID(probe, "failIn", "(Ljava/lang/String;)V"), name);
  ExpectNoException(env);
  env->DeleteLocalRef(name);
  env->DeleteLocalRef(probe);
}

// Attaches the VM and a new activity to the bridge: its launch intent holds key=value (no
// intent when `key` is null), and it has a vibrator service when `vibrator` is set.
inline void AttachActivity(const char* key = "autoplay", const char* value = "", bool vibrator = true) {
  JNIEnv* env = Env();
  jclass probe = Probe(env);
  jmethodID make =
      env->GetStaticMethodID(probe, "newActivity", "(Ljava/lang/String;[BZ)Landroid/app/Activity;");
  jstring k = key ? env->NewStringUTF(key) : nullptr;
  jbyteArray v = nullptr;
  if (value) {
    auto n = static_cast<jsize>(std::strlen(value));
    v = env->NewByteArray(n);
    env->SetByteArrayRegion(v, 0, n, reinterpret_cast<const jbyte*>(value));
  }
  jobject activity = env->CallStaticObjectMethod(probe, make, k, v, vibrator ? JNI_TRUE : JNI_FALSE);
  ExpectNoException(env);
  eng::Java::Attach(Vm(), activity);
  for (jobject local :
       {static_cast<jobject>(k), static_cast<jobject>(v), activity, static_cast<jobject>(probe)}) {
    if (local) env->DeleteLocalRef(local);
  }
}

}  // namespace testjvm

#endif
