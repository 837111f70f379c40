// The preferences store: what is saved comes back, a broken file is kept aside, and a write
// killed at any moment leaves the old or the new record.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FullDevice.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct PrefsFixture : testing::Test {
  fs::path folder;
  std::vector<std::string> warnings;
  Log::Sink oldSink;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("lunchbox_prefs_" + std::to_string(getpid()) + "_" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    oldSink = Log::SetSink([this](LogLevel level, std::string_view line) {
      if (level != LogLevel::Info) warnings.emplace_back(line);
    });
  }
  void TearDown() override {
    Log::SetSink(std::move(oldSink));
    Prefs::DeleteAll();
    fs::remove_all(folder);
  }

  std::string File() const { return (folder / "prefs.json").string(); }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& text) const {
    fs::create_directories(folder);
    std::ofstream(File(), std::ios::binary) << text;
  }
};

// A value of about 400 KB whose every part names its version, so a mix of two is detectable.
constexpr int Parts = 40000;
std::string BigValue(long version) {
  std::string part = "v" + std::to_string(version) + ";";
  std::string value;
  value.reserve(part.size() * Parts);
  for (int i = 0; i < Parts; ++i) value += part;
  return value;
}

// The version of a value BigValue wrote, or -1 when the value is not one whole version.
long VersionOf(const std::string& value) {
  size_t end = value.find(';');
  if (value.empty() || value[0] != 'v' || end == std::string::npos) return -1;
  long version = std::atol(value.c_str() + 1);
  return value == BigValue(version) ? version : -1;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TEST_F(PrefsFixture, RoundTripAcrossOpen) {
  Prefs::Open(folder.string());
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(Prefs::GetString("a", "dflt"), "dflt");

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"QM_SAVE_V1", R"({"level":3,"name":"x \"quoted\" \\ back"})"},
      {"ключ 🍎", "значение 🥪\nnew line\ttab"},
      {"empty", ""},
      {std::string("nul\0key", 7), std::string("a\0b", 3)},
  };
  for (auto& [k, v] : cases) Prefs::SetString(k, v);
  Prefs::SetString("gone", "x");
  Prefs::DeleteKey("gone");
  ASSERT_TRUE(Prefs::Save());
  EXPECT_FALSE(fs::exists(File() + ".tmp"));

  Prefs::DeleteAll();
  Prefs::Open(folder.string());
  for (auto& [k, v] : cases) {
    EXPECT_TRUE(Prefs::HasKey(k)) << k;
    EXPECT_EQ(Prefs::GetString(k), v) << k;
  }
  EXPECT_FALSE(Prefs::HasKey("gone"));
  EXPECT_TRUE(warnings.empty());

  // Clearing and saving empties the file too.
  Prefs::DeleteAll();
  ASSERT_TRUE(Prefs::Save());
  Prefs::Open(folder.string());
  EXPECT_FALSE(Prefs::HasKey("QM_SAVE_V1"));
}

TEST_F(PrefsFixture, BrokenFileIsKeptAsideAndTheStoreStartsEmpty) {
  const std::vector<std::string> broken = {"{\"QM_SAVE_V1\": \"{\\\"level\\\":", "", "[1, 2]", "{\"a\": 3}",
                                           "\xff\xfe garbage"};
  int n = 0;
  for (const std::string& text : broken) {
    warnings.clear();
    Write(text);
    Prefs::Open(folder.string());
    EXPECT_FALSE(Prefs::HasKey("QM_SAVE_V1")) << text;
    ASSERT_EQ(warnings.size(), 1u) << text;
    EXPECT_EQ(warnings[0].rfind("[Prefs] ", 0), 0u) << warnings[0];
    std::string bad = File() + ".bad." + std::to_string(++n);
    EXPECT_EQ(Read(bad), text) << "the broken text is kept as it was";

    // The store works on: a save writes a fresh file and leaves the broken one alone.
    Prefs::SetString("k", "v");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Open(folder.string());
    EXPECT_EQ(Prefs::GetString("k"), "v");
    EXPECT_EQ(Read(bad), text);
    fs::remove(File());
    fs::remove(File() + ".last");
  }
}

TEST_F(PrefsFixture, TwoCorruptionsKeepBothFilesAndTheLastGoodCopyRestoresTheRest) {
  Prefs::Open(folder.string());
  Prefs::SetString("QM_SAVE_V1", "progress 1");
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetString("QM_SAVE_V1", "progress 2");
  Prefs::SetString("music", "off");
  ASSERT_TRUE(Prefs::Save());

  // One bad byte in the record's value: the other key stays, the record comes from the last
  // good copy, the damaged file is kept aside.
  Write("{\"QM_SAVE_V1\":\"progress \xff\",\"music\":\"off\"}");
  Prefs::Open(folder.string());
  EXPECT_EQ(Prefs::GetString("QM_SAVE_V1"), "progress 1");
  EXPECT_EQ(Prefs::GetString("music"), "off");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("prefs.json.bad.1"), std::string::npos) << warnings[0];

  // A second corruption, this time of the whole file, keeps the first set-aside file too.
  Prefs::SetString("QM_SAVE_V1", "progress 3");
  ASSERT_TRUE(Prefs::Save());
  ASSERT_TRUE(Prefs::Save());
  Write("{\"QM_SAVE_V1\":\"progr");
  warnings.clear();
  Prefs::Open(folder.string());
  EXPECT_EQ(Prefs::GetString("QM_SAVE_V1"), "progress 3");
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(Read(File() + ".bad.1"), "{\"QM_SAVE_V1\":\"progress \xff\",\"music\":\"off\"}");
  EXPECT_EQ(Read(File() + ".bad.2"), "{\"QM_SAVE_V1\":\"progr");
}

TEST_F(PrefsFixture, EveryEntryThatStillReadsIsKept) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"{\"a\":\"1\",\"b\":\"\xc3\x28\",\"c\":\"3\"}", {"a", "c"}},
      {"{\"a\":\"1\",\"b\":7,\"c\":{\"x\":[1,\"]\"]},\"d\":\"4\"}", {"a", "d"}},
      {"{\"a\":\"1\",\"\xff\":\"2\",\"c\":\"3\"}", {"a", "c"}},
      {"{\"a\":\"1\",\"b\":\"2\",\"c\":\"3", {"a", "b"}},
  };
  for (auto& [text, keys] : cases) {
    warnings.clear();
    Write(text);
    Prefs::Open(folder.string());
    for (const std::string& k : {"a", "b", "c", "d"}) {
      bool want = std::find(keys.begin(), keys.end(), k) != keys.end();
      EXPECT_EQ(Prefs::HasKey(k), want) << text << " key " << k;
    }
    EXPECT_EQ(warnings.size(), 1u) << text;
    // What was kept is on disk at once.
    Prefs::DeleteAll();
    Prefs::Open(folder.string());
    EXPECT_TRUE(Prefs::HasKey("a")) << text;
  }
}

TEST_F(PrefsFixture, OnlyABoundedRegularFileIsRead) {
  fs::create_directories(folder);
  auto oversize = [&] {
    std::ofstream out(File(), std::ios::binary);
    out << "{\"a\":\"";
    out << std::string(size_t(Prefs::MaxFileSize), 'x');
    out << "\"}";
  };
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"/dev/zero", [&] { fs::create_symlink("/dev/zero", File()); }},
      {"named pipe", [&] { ASSERT_EQ(mkfifo(File().c_str(), 0600), 0); }},
      {"directory", [&] { fs::create_directory(File()); }},
      {"oversize file", oversize},
  };
  int n = 0;
  for (auto& [name, make] : cases) {
    warnings.clear();
    make();
    fs::file_type type = fs::symlink_status(File()).type();
    double start = Now();
    Prefs::Open(folder.string());
    EXPECT_LT(Now() - start, 5.0) << name;
    EXPECT_FALSE(Prefs::HasKey("a")) << name;
    EXPECT_EQ(warnings.size(), 1u) << name;
    EXPECT_EQ(fs::symlink_status(File() + ".bad." + std::to_string(++n)).type(), type)
        << name << " is set aside";
    Prefs::SetString("k", "v");
    EXPECT_TRUE(Prefs::Save()) << name;
    fs::remove(File());
    fs::remove(File() + ".last");
  }
  // A store that would not read back is never written.
  Prefs::SetString("big", std::string(size_t(Prefs::MaxFileSize), 'y'));
  EXPECT_FALSE(Prefs::Save());
}

TEST_F(PrefsFixture, OnlyTheNewestSetAsideFilesAreKept) {
  for (int i = 0; i < int(Prefs::KeptAside) + 3; i++) {
    Write("broken " + std::to_string(i));
    Prefs::Open(folder.string());
  }
  int kept = 0;
  for (auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("prefs.json.bad.", 0) == 0) kept++;
  EXPECT_EQ(kept, int(Prefs::KeptAside));
  EXPECT_EQ(Read(File() + ".bad." + std::to_string(Prefs::KeptAside + 3)),
            "broken " + std::to_string(Prefs::KeptAside + 2));
}

TEST_F(PrefsFixture, FailedSaveReportsFalseAndLeavesTheOldFile) {
  Prefs::Open(folder.string());
  Prefs::SetString("k", "old");
  ASSERT_TRUE(Prefs::Save());
  std::string before = Read(File());

  // A directory in the temporary file's place makes the write fail.
  fs::create_directory(File() + ".tmp");
  Prefs::SetString("k", "new");
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(Read(File()), before);
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back().rfind("[Prefs] ", 0), 0u) << warnings.back();
  fs::remove(File() + ".tmp");

  // Invalid UTF-8 never stops a save.
  Prefs::SetString("bad", "\xc3\x28");
  EXPECT_TRUE(Prefs::Save());
  Prefs::Open(folder.string());
  EXPECT_EQ(Prefs::GetString("k"), "new");
  EXPECT_TRUE(Prefs::HasKey("bad"));
}

TEST_F(PrefsFixture, AFullDiskOrAFileSizeLimitFailsTheSaveAndTheNextSaveWritesIt) {
  Prefs::Open(folder.string());
  Prefs::SetString("k", "old");
  ASSERT_TRUE(Prefs::Save());
  const std::string before = Read(File());

  // A full disk: the temporary file is the full device.
  std::string full = FullDevice(folder / "dev");
  if (full.empty()) GTEST_SKIP() << "no full device can be made here";
  fs::create_symlink(full, File() + ".tmp");
  Prefs::SetString("k", "new");
  EXPECT_FALSE(Prefs::Save());
  EXPECT_TRUE(Read(File()) == before);
  ASSERT_TRUE(Prefs::Save()) << "space came back";
  Prefs::Open(folder.string());
  EXPECT_EQ(Prefs::GetString("k"), "new");

  // A file-size limit, in a child so the limit stays there; SIGXFSZ would end it.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    rlimit small = lim;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    Prefs::SetString("k", std::string(200000, 'z'));
    if (Prefs::Save()) _exit(3);
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(Prefs::Save() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Prefs::Open(folder.string());
  EXPECT_TRUE(Prefs::GetString("k") == std::string(200000, 'z'));
}

// Signal handlers belong to the process (on a phone, to the JVM): a save leaves SIGXFSZ's
// handler and this thread's signal mask as it found them.
TEST_F(PrefsFixture, SavingLeavesTheSignalHandlerAndMaskAsTheyWere) {
  struct sigaction before {
  }, after{};
  sigset_t maskBefore, maskAfter;
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &before), 0);
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore), 0);
  Prefs::Open(folder.string());
  Prefs::SetString("k", "v");
  ASSERT_TRUE(Prefs::Save());
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &after), 0);
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  EXPECT_EQ(sigismember(&maskAfter, SIGXFSZ), sigismember(&maskBefore, SIGXFSZ));
}

TEST_F(PrefsFixture, AnInterruptedWriteLeavesTheOldOrTheNewRecordNeverATornOne) {
  Prefs::Open(folder.string());
  constexpr int Rounds = 24;
  constexpr long RoundStride = 1000000;

  for (int round = 0; round < Rounds; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    long base = (round + 1) * RoundStride;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Save two alternating versions until killed, telling the parent after each save.
      close(pipeFds[0]);
      const std::string values[2] = {BigValue(base), BigValue(base + 1)};
      for (int i = 0;; ++i) {
        Prefs::SetString("big", values[i % 2]);
        if (!Prefs::Save()) _exit(1);
        char c = 1;
        if (write(pipeFds[1], &c, 1) != 1) _exit(2);
      }
    }
    close(pipeFds[1]);
    auto awaitSave = [&] {
      char c;
      return read(pipeFds[0], &c, 1) == 1;
    };

    // Time one save, then kill at a point that sweeps across a whole save as the rounds go.
    ASSERT_TRUE(awaitSave());
    double start = Now();
    ASSERT_TRUE(awaitSave());
    double cycle = Now() - start;
    ASSERT_TRUE(awaitSave());
    double killAt = Now() + cycle * round / Rounds;
    while (Now() < killAt) {
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: exit " << WEXITSTATUS(status);

    // Three saves were seen, so the record is one of this round's two versions, whole.
    Prefs::Open(folder.string());
    ASSERT_TRUE(Prefs::HasKey("big")) << "round " << round << ": the record vanished";
    long version = VersionOf(Prefs::GetString("big"));
    EXPECT_TRUE(version == base || version == base + 1) << "round " << round << ": torn record";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
}
