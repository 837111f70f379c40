// Starting the bot: the launch extra, its configuration text and the fresh record of a run.
#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Bot/Bot.h"
#include "Core/Save.h"
#include "Level/Data.h"
#include "engine/Platform.h"

namespace {

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t k = s.find(sep, start);
    parts.push_back(s.substr(start, k == std::string_view::npos ? std::string_view::npos : k - start));
    if (k == std::string_view::npos) return parts;
    start = k + 1;
  }
}

// A level number: digits only, without a leading zero ("01" is more likely a slip than a
// way of writing 1), within the game's levels.
int LevelNumber(std::string_view s) {
  int n = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size())
    throw std::invalid_argument("not a level number: '" + std::string(s) + "'");
  if (s.size() > 1 && s[0] == '0')
    throw std::invalid_argument("level '" + std::string(s) + "' has a leading zero");
  if (n < 1 || n > LevelData::Count)
    throw std::invalid_argument("level " + std::string(s) + " outside 1.." +
                                std::to_string(LevelData::Count));
  return n;
}

std::string JoinedFlags() {
  std::string list;
  for (const char* f : Bot::Flags) list += (list.empty() ? "" : ", ") + std::string(f);
  return list;
}

}  // namespace

// Starting

void Bot::TryStartFromEnvironment() {
  // One bot per process, whatever calls this again.
  if (Scene::FindTop("[Bot]")) return;
  try {
    std::string extra = eng::Platform::LaunchExtra("autoplay");
    if (!extra.empty()) {
      Configure(extra);
      OutDir = eng::Platform::PersistentDataPath() + "/autoplay";
    }
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("[Bot] intent: ") + e.what());
    return;
  }
  if (!Active) return;

  if (!OutDirOverride.empty()) OutDir = OutDirOverride;
  if (OutDir.empty()) OutDir = eng::Platform::PersistentDataPath() + "/autoplay";
  std::error_code ec;
  std::filesystem::create_directories(OutDir, ec);
  if (ec) eng::Log::Warning("[Bot] cannot create " + OutDir + ": " + ec.message());

  // Every run starts from a fresh record, with its first level open.
  Save::Reset();
  Save::D().unlocked = From > 1 ? From : 1;
  Save::Write();

  ended = false;
  Node::Create("[Bot]")->Add<Bot>();
}

void Bot::CheckConfig(const std::string& text) {
  std::vector<std::string_view> pieces = Split(text, ':');
  std::vector<std::string_view> range = Split(pieces[0], '-');
  if (range.size() > 2) throw std::invalid_argument("bad level range '" + std::string(pieces[0]) + "'");
  int from = LevelNumber(range[0]);
  int to = range.size() > 1 ? LevelNumber(range[1]) : from;
  // NOTE: a reversed range would play nothing and still report success.
  if (to < from) throw std::invalid_argument("empty level range '" + std::string(pieces[0]) + "'");
}

void Bot::Configure(const std::string& text) {
  CheckConfig(text);
  std::vector<std::string_view> pieces = Split(text, ':');
  std::vector<std::string_view> range = Split(pieces[0], '-');
  int from = LevelNumber(range[0]);
  int to = range.size() > 1 ? LevelNumber(range[1]) : from;

  From = from;
  To = to;
  Fast = pieces.size() > 1 && pieces[1] == "fast";
  auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
  // A misspelt word would silently play a different run; name every one that means nothing.
  std::vector<std::string> unknown = UnknownWords(text);
  if (!unknown.empty()) {
    std::string list;
    for (const std::string& w : unknown) list += (list.empty() ? "'" : ", '") + w + "'";
    eng::Log::Warning("[Bot] unknown autoplay word" + std::string(unknown.size() > 1 ? "s " : " ") + list +
                      " ignored (known: fast, human, " + JoinedFlags() + ")");
  }
  Shots = has("shots");
  Tour = !has("notour");
  Rec = has("rec");
  StepShots = has("steps");
  PngShots = has("png");
  RecIntro = has("intro");
  Active = true;
}

std::vector<std::string> Bot::UnknownWords(const std::string& text) {
  std::vector<std::string_view> pieces = Split(text, ':');
  std::vector<std::string> unknown;
  for (size_t i = 1; i < pieces.size(); i++) {
    std::string_view p = pieces[i];
    // The flags are substring tests on the whole text, so a piece holding one is meaningful.
    bool known = (i == 1 && (p == "fast" || p == "human")) ||
                 std::any_of(Flags.begin(), Flags.end(), [&](const char* f) { return p.find(f) != p.npos; });
    if (!known) unknown.emplace_back(p);
  }
  return unknown;
}

void Bot::Reset() {
  Active = Fast = false;
  From = 1;
  To = 16;
  Shots = Tour = true;
  Rec = RecIntro = StepShots = PngShots = false;
  pendingShot.clear();
  OutDir.clear();
  OutDirOverride.clear();
  OnFinished = nullptr;
  report.clear();
  reportWritten = true;
  shotFailed = false;
  fails = passes = 0;
  shotLid = false;
  ended = false;
  appHidden = false;
}
