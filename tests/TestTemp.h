#pragma once
// A temporary path of the running test's own: the process id and the test's suite and name
// keep two runs side by side (ctest -j, a second build tree) and two tests apart.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path TestTemp(const std::string& what) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "lunchbox_" + std::to_string(::getpid());
  if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
  return std::filesystem::temp_directory_path() / (name + "_" + what);
}
