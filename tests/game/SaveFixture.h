#pragma once
// A fresh preferences store in a temporary folder, a fixed calendar and a captured log, for
// tests of the save record and of what reads it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Save.h"
#include "Core/Stickers.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

struct SaveFixture : testing::Test {
  std::filesystem::path folder;
  std::string today = "2024-03-01";
  std::vector<std::string> logged;
  eng::Log::Sink oldSink;

  void SetUp() override {
    auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder =
        std::filesystem::temp_directory_path() / (std::string("lunchbox_save_") + std::to_string(getpid()) +
                                                  "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder);
    eng::Prefs::Open(folder.string());
    eng::Prefs::DeleteAll();
    Save::Today = [this] { return today; };
    oldSink = eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { logged.emplace_back(line); });
    Save::Load();
  }

  void TearDown() override {
    eng::Log::SetSink(std::move(oldSink));
    Save::Today = nullptr;
    eng::Prefs::DeleteAll();
    std::filesystem::remove_all(folder);
  }

  // Stores `text` as the saved record and loads it, as a new launch would.
  static void LoadText(const std::string& text) {
    eng::Prefs::SetString(Save::Key, text);
    Save::Load();
  }

  // Reads the store back from disk, as a new launch would, and loads the record.
  void Relaunch() {
    eng::Prefs::Open(folder.string());
    Save::Load();
  }

  // Gives the player st_01 .. st_<n> in order.
  static void Own(int n) {
    Save::D().stickers.clear();
    for (int i = 0; i < n; i++) Save::D().stickers.push_back(Stickers::Id(i));
  }
};
