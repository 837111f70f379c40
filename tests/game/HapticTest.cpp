// Haptics: gated by the vibration setting, the presets' durations and amplitudes on both API
// paths, one lookup per run, and silence on every failure.
#include <gtest/gtest.h>

#include <string>

#include "Core/Haptic.h"
#include "SaveFixture.h"
#include "engine/Java.h"
#include "java/TestJvm.h"

namespace {

struct HapticTest : SaveFixture {
  void SetUp() override {
    SaveFixture::SetUp();
    Save::D().vibration = true;
  }
  void TearDown() override {
#if defined(LUNCHBOX_HAS_JNI)
    eng::Java::Detach();
#endif
    SaveFixture::TearDown();
  }
};

}  // namespace

// Desktop: no VM, so the lookup fails once, quietly, and is not repeated.
TEST_F(HapticTest, WithoutAJavaVmNothingHappens) {
#if defined(LUNCHBOX_HAS_JNI)
  eng::Java::Detach();
#endif
  EXPECT_NO_THROW(Haptic::Light());
  EXPECT_TRUE(Haptic::init);
  EXPECT_FALSE(Haptic::vib);
  logged.clear();
  EXPECT_NO_THROW(Haptic::Success());
  EXPECT_TRUE(logged.empty());
}

#if defined(LUNCHBOX_TEST_JVM)

namespace {

struct HapticJvmTest : HapticTest {
  void SetUp() override {
    HapticTest::SetUp();
    if (!testjvm::Vm()) GTEST_SKIP() << "the Java VM did not start";
    testjvm::Reset();
    testjvm::ExpectCleanJni();
  }
  void TearDown() override {
    HapticTest::TearDown();
    if (testjvm::Vm()) testjvm::ExpectCleanJni();
  }
};

}  // namespace

TEST_F(HapticJvmTest, VibrationOffMakesNoJavaCallAtAll) {
  testjvm::AttachActivity();
  Save::D().vibration = false;
  Haptic::Light();
  Haptic::Medium();
  Haptic::Success();
  Haptic::Vibrate(40, 200);
  EXPECT_EQ(testjvm::Calls(), "");
  EXPECT_FALSE(Haptic::init);

  // Switched back on, the next vibration looks up the service and vibrates.
  Save::D().vibration = true;
  Haptic::Medium();
  EXPECT_EQ(testjvm::Calls(), "getSystemService(vibrator);vibrate(22)");
}

TEST_F(HapticJvmTest, PresetsOnBothApiPaths) {
  struct Case {
    int sdk;
    void (*play)();
    std::string calls;
  } cases[] = {
      {25, Haptic::Light, "vibrate(12)"},
      {25, Haptic::Medium, "vibrate(22)"},
      {25, Haptic::Success, "vibrate(40)"},
      {26, Haptic::Light, "createOneShot(12,60);vibrate(OneShot 12ms 60)"},
      {26, Haptic::Medium, "createOneShot(22,140);vibrate(OneShot 22ms 140)"},
      {26, Haptic::Success, "createOneShot(40,200);vibrate(OneShot 40ms 200)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    Haptic::Reset();
    testjvm::Reset(c.sdk);
    testjvm::AttachActivity();
    c.play();
    EXPECT_EQ(Haptic::sdk, c.sdk);
    EXPECT_EQ(testjvm::Calls(), "getSystemService(vibrator);" + c.calls);
  }
}

TEST_F(HapticJvmTest, TheLookupRunsOncePerRun) {
  testjvm::Reset(30);
  testjvm::AttachActivity();
  Haptic::Light();
  Haptic::Vibrate(40, 200);
  EXPECT_EQ(testjvm::Calls(),
            "getSystemService(vibrator);createOneShot(12,60);vibrate(OneShot 12ms 60);"
            "createOneShot(40,200);vibrate(OneShot 40ms 200)");
}

// A failing lookup leaves no vibrator and is not tried again; a failing vibration is ignored
// and the next one is tried as usual.
TEST_F(HapticJvmTest, FailuresAreSilent) {
  struct Case {
    const char* name;
    bool vibrator;       // the activity has a vibrator service
    const char* failIn;  // stand-in method that throws
    int amp;
    bool keepsVibrator;
    std::string calls;  // after two Vibrate calls
  } cases[] = {
      {"no service", false, "", 60, false, "getSystemService(vibrator)"},
      {"lookup throws", true, "getSystemService", 60, false, "getSystemService(vibrator)"},
      {"vibrate throws", true, "vibrate", 60, true,
       "getSystemService(vibrator);createOneShot(12,60);vibrate(OneShot 12ms 60);createOneShot(12,60);"
       "vibrate(OneShot 12ms 60)"},
      {"amplitude out of range", true, "", 0, true,
       "getSystemService(vibrator);createOneShot(12,0);createOneShot(12,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Haptic::Reset();
    testjvm::Reset(30);
    testjvm::AttachActivity("autoplay", "", c.vibrator);
    testjvm::FailIn(c.failIn);
    EXPECT_NO_THROW(Haptic::Vibrate(12, c.amp));
    EXPECT_NO_THROW(Haptic::Vibrate(12, c.amp));
    EXPECT_TRUE(Haptic::init);
    EXPECT_EQ(static_cast<bool>(Haptic::vib), c.keepsVibrator);
    EXPECT_EQ(testjvm::Calls(), c.calls);
    EXPECT_FALSE(testjvm::Env()->ExceptionCheck());
  }
}

#else

TEST(HapticJvmTest, NeedsAJdk) { GTEST_SKIP() << "built without a JDK: no Java VM to test against"; }

#endif
