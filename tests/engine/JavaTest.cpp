// The Java bridge against stand-in Android classes in a real JVM: the calls and their
// arguments, the API-level switch, and Java exceptions cleared and turned into JavaError.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Java.h"
#include "engine/Log.h"
#include "java/TestJvm.h"

using namespace eng;

namespace {

struct LogCapture {
  std::vector<std::string> lines;
  Log::Sink old = Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
  ~LogCapture() { Log::SetSink(std::move(old)); }
};

}  // namespace

// A desktop has no VM: every call throws, and the failed lookup is logged once.
TEST(JavaNoVm, EveryCallThrowsAndTheLookupLogsOnce) {
#if defined(LUNCHBOX_HAS_JNI)
  Java::Detach();
#endif
  LogCapture log;
  EXPECT_FALSE(Java::Available());
  EXPECT_THROW(Java::Activity(), JavaError);
  EXPECT_THROW(Java::LaunchExtra("autoplay"), JavaError);
  EXPECT_THROW(Java::MoveTaskToBack(), JavaError);
  EXPECT_THROW(Java::Vibrator(), JavaError);
  EXPECT_THROW(Java::SdkInt(), JavaError);
  EXPECT_FALSE(Java::Available());

  int lines = 0;
  for (const std::string& line : log.lines) lines += line == "[Java] no Java VM: Android calls are off";
  EXPECT_EQ(lines, static_cast<int>(log.lines.size()));
#if defined(LUNCHBOX_HAS_JNI)
  EXPECT_EQ(lines, 1);  // Detach forgot the earlier lookup, so this one logged
#else
  EXPECT_LE(lines, 1);
#endif
}

#if defined(LUNCHBOX_TEST_JVM)

#if defined(__SANITIZE_ADDRESS__)
// The test VM lives until the process ends and never frees what it allocated; that is the VM's
// business, not a leak of ours. (Defined once for the whole test binary.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }
#endif

namespace {

struct JavaTest : testing::Test {
  void SetUp() override {
    if (!testjvm::Vm()) GTEST_SKIP() << "the Java VM did not start";
    testjvm::Reset();
    testjvm::ExpectCleanJni();
  }
  void TearDown() override {
    Java::Detach();
    testjvm::ExpectCleanJni();
  }
};

}  // namespace

TEST_F(JavaTest, LaunchExtraReadsTheIntentsStringExtra) {
  struct Case {
    const char* key;  // extra in the launch intent; null for no intent at all
    const char* value;
    std::string expected;
    std::string calls;
  } cases[] = {
      {"autoplay", "1-16:fast:shots", "1-16:fast:shots", "getIntent();getStringExtra(autoplay)"},
      {"other", "3", "", "getIntent();getStringExtra(autoplay)"},
      {"autoplay", nullptr, "", "getIntent();getStringExtra(autoplay)"},
      {nullptr, nullptr, "", "getIntent()"},
      // Text beyond ASCII and beyond the 16-bit plane arrives as UTF-8.
      {"autoplay", "d\xC3\xA9j\xC3\xA0 \xF0\x9F\x8D\x8E", "d\xC3\xA9j\xC3\xA0 \xF0\x9F\x8D\x8E",
       "getIntent();getStringExtra(autoplay)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key ? c.key : "no intent");
    testjvm::Reset();
    testjvm::AttachActivity(c.key, c.value);
    EXPECT_EQ(Java::LaunchExtra("autoplay"), c.expected);
    EXPECT_EQ(testjvm::Calls(), c.calls);
  }
}

TEST_F(JavaTest, MoveTaskToBackPassesTrue) {
  testjvm::AttachActivity();
  EXPECT_TRUE(Java::Available());
  EXPECT_TRUE(Java::MoveTaskToBack());
  EXPECT_EQ(testjvm::Calls(), "moveTaskToBack(true)");
}

TEST_F(JavaTest, NoActivityIsAnError) {
  Java::Attach(testjvm::Vm(), nullptr);
  EXPECT_THROW(Java::Activity(), JavaError);
  EXPECT_THROW(Java::MoveTaskToBack(), JavaError);
  EXPECT_EQ(testjvm::Calls(), "");
}

TEST_F(JavaTest, VibrateSwitchesOnTheApiLevel) {
  struct Case {
    int sdk;
    std::string calls;
  } cases[] = {
      {21, "vibrate(40)"},
      {25, "vibrate(40)"},
      {26, "createOneShot(40,200);vibrate(OneShot 40ms 200)"},
      {34, "createOneShot(40,200);vibrate(OneShot 40ms 200)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdk);
    testjvm::Reset(c.sdk);
    testjvm::AttachActivity();
    JObject vibrator = Java::Vibrator();
    ASSERT_TRUE(vibrator);
    int sdk = Java::SdkInt();
    EXPECT_EQ(sdk, c.sdk);
    Java::Vibrate(vibrator, 40, 200, sdk);
    EXPECT_EQ(testjvm::Calls(), "getSystemService(vibrator);" + c.calls);
  }
}

TEST_F(JavaTest, NoVibratorService) {
  testjvm::AttachActivity("autoplay", "", false);
  JObject vibrator = Java::Vibrator();
  EXPECT_FALSE(vibrator);
  EXPECT_THROW(Java::Vibrate(vibrator, 12, 60, 30), JavaError);
  EXPECT_EQ(testjvm::Calls(), "getSystemService(vibrator)");
}

// A Java exception comes back as a JavaError with its text and leaves nothing pending: the
// next call on the same thread works.
TEST_F(JavaTest, JavaExceptionsAreClearedAndReported) {
  struct Case {
    const char* failIn;
    int sdk;
    int amplitude;
    std::string message;
  } cases[] = {
      {"getIntent", 30, 60, "java.lang.IllegalStateException: getIntent failed"},
      {"getStringExtra", 30, 60, "java.lang.IllegalStateException: getStringExtra failed"},
      {"moveTaskToBack", 30, 60, "java.lang.IllegalStateException: moveTaskToBack failed"},
      {"getSystemService", 30, 60, "java.lang.IllegalStateException: getSystemService failed"},
      {"vibrate", 24, 60, "java.lang.IllegalStateException: vibrate failed"},
      {"vibrate", 30, 60, "java.lang.IllegalStateException: vibrate failed"},
      {"createOneShot", 30, 60, "java.lang.IllegalStateException: createOneShot failed"},
      // The platform's own check of the amplitude.
      {"", 30, 0, "java.lang.IllegalArgumentException: amplitude must be 1..255: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failIn) + " " + c.message);
    testjvm::Reset(c.sdk);
    testjvm::AttachActivity("autoplay", "2");
    JObject vibrator = std::string(c.failIn) == "getSystemService" ? JObject() : Java::Vibrator();
    testjvm::FailIn(c.failIn);

    // The calls in order, until the one that is made to fail throws.
    std::string message;
    try {
      Java::LaunchExtra("autoplay");
      Java::MoveTaskToBack();
      if (!vibrator) vibrator = Java::Vibrator();
      Java::Vibrate(vibrator, 12, c.amplitude, c.sdk);
    } catch (const JavaError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_FALSE(testjvm::Env()->ExceptionCheck());

    testjvm::FailIn("");
    EXPECT_EQ(Java::LaunchExtra("autoplay"), "2");
  }
}

// Every call deletes the local references it makes, also when it fails: the VM's reference
// check complains once a thread holds more than 32.
TEST_F(JavaTest, LocalReferencesAreFreed) {
  testjvm::Reset(30);
  testjvm::AttachActivity("autoplay", "1");
  for (int i = 0; i < 40; ++i) {
    JObject vibrator = Java::Vibrator();
    Java::Activity();
    Java::LaunchExtra("autoplay");
    Java::MoveTaskToBack();
    Java::SdkInt();
    Java::Vibrate(vibrator, 12, 60, 30);
    Java::Vibrate(vibrator, 12, 60, 25);
    EXPECT_THROW(Java::Vibrate(vibrator, 12, 0, 30), JavaError);
  }
  testjvm::FailIn("getStringExtra");
  for (int i = 0; i < 40; ++i) EXPECT_THROW(Java::LaunchExtra("autoplay"), JavaError);
  EXPECT_EQ(testjvm::Messages(), "");
}

// An activity that lacks the methods (a plain Object): the failed lookups are errors too.
TEST_F(JavaTest, MissingMethodsAreErrors) {
  JNIEnv* env = testjvm::Env();
  jclass type = env->FindClass("java/lang/Object");
  jobject plain = env->AllocObject(type);
  Java::Attach(testjvm::Vm(), plain);
  env->DeleteLocalRef(plain);
  env->DeleteLocalRef(type);

  for (auto call :
       {+[] { Java::MoveTaskToBack(); }, +[] { Java::LaunchExtra("autoplay"); }, +[] { Java::Vibrator(); }}) {
    try {
      call();
      ADD_FAILURE() << "no JavaError";
    } catch (const JavaError& e) {
      EXPECT_NE(std::string(e.what()).find("NoSuchMethodError"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(env->ExceptionCheck());
  }
}

#else

TEST(JavaTest, NeedsAJdk) { GTEST_SKIP() << "built without a JDK: no Java VM to test against"; }

#endif
