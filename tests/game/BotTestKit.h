#pragma once
// What the autoplay bot's tests share: waiting for a sequence, reading the report, and
// folders of a test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "Core/Engine.h"

// Runs `s`, then sets `*done`.
inline Seq Then(Seq s, bool* done) {
  co_await std::move(s);
  *done = true;
}

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The report line that begins with `head`, or "".
inline std::string Line(const std::string& report, const std::string& head) {
  std::istringstream in(report);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(head, 0) == 0) return l;
  return "";
}

// A folder of this test in this process (test runs may overlap), removed at the end.
inline std::filesystem::path OwnFolder(const std::string& what) {
  auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         ("lunchbox_bot_" + std::to_string(::getpid()) + "_" + info->name() + "_" + what);
}

// Points the persistent data folder at a folder of the test's own.
struct DataFolder {
  std::filesystem::path path = OwnFolder("data");
  DataFolder() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    setenv("LUNCHBOX_DATA", path.c_str(), 1);
  }
  ~DataFolder() {
    unsetenv("LUNCHBOX_DATA");
    std::filesystem::remove_all(path);
  }
};
