#pragma once
// A scripted ad SDK: records every call as a short line and reports only what the test tells
// it to, at once, so tests decide exactly when an ad loads, fails, shows, rewards or closes.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AdSdk.h"
#include "engine/Time.h"

struct ScriptedAdSdk : eng::AdSdk {
  using F = eng::AdFormat;

  std::vector<std::string> calls;
  std::map<F, std::vector<double>> loadTimes;  // realtime of every LoadAd, per format
  std::map<F, std::string> units;              // unit of the last call per format
  std::set<F> ready;
  bool tablet = false;
  bool tabletThrows = false;
  std::optional<eng::AdPrivacy> privacyAtStart;  // what it had been told when it started

  // Calls
  void SetEventsOnMainThread(bool on) override { calls.push_back(on ? "main-thread" : "any-thread"); }
  void Start() override {
    calls.push_back("init");
    privacyAtStart = Privacy();
  }
  bool IsTablet() override {
    if (tabletThrows) throw std::runtime_error("no display metrics");
    return tablet;
  }
  void LoadAd(F f, const std::string& unit) override {
    Note("load", f, unit);
    loadTimes[f].push_back(eng::Time::realtime);
  }
  bool IsAdReady(F f, const std::string&) override { return ready.count(f) > 0; }
  void ShowAd(F f, const std::string& unit, const std::string& placement) override {
    Note("show", f, unit);
    calls.back() += " @" + placement;
    ready.erase(f);
  }
  void CreateAdView(F f, const std::string& unit, eng::AdViewPosition pos, bool adaptive) override {
    Note("create", f, unit);
    calls.back() += pos == eng::AdViewPosition::TopCenter ? " top" : " bottom";
    calls.back() += adaptive ? " adaptive" : " fixed";
  }
  void SetAdViewBackground(F f, const std::string& unit, eng::Color c) override {
    Note("background", f, unit);
    background = c;
  }
  void ShowAdView(F f, const std::string& unit) override { Note("show-view", f, unit); }
  void HideAdView(F f, const std::string& unit) override { Note("hide-view", f, unit); }
  void StartAdViewRefresh(F f, const std::string& unit) override { Note("refresh-on", f, unit); }
  void StopAdViewRefresh(F f, const std::string& unit) override { Note("refresh-off", f, unit); }

  // Script: the SDK's reports
  void Initialized() { events.initialized(); }
  void Loaded(F f) {
    // Marked ready before the event goes out, so a handler that checks or shows the ad at once
    // finds it there.
    ready.insert(f);
    events.loaded(f, units[f]);
  }
  void LoadFailed(F f, int code = 204, const std::string& msg = "No fill") {
    events.loadFailed(f, units[f], {code, msg});
  }
  void Displayed(F f) { events.displayed(f, units[f]); }
  void Reward() { events.rewardReceived(units[F::Rewarded]); }
  void Hidden(F f) { events.hidden(f, units[f]); }
  void DisplayFailed(F f) { events.displayFailed(f, units[f], {-24, "Ad not ready"}); }

  // Reading
  int Count(const std::string& line) const { return int(std::count(calls.begin(), calls.end(), line)); }
  // Looks the format up with find, because operator[] would insert an entry and cannot be used in
  // a const method.
  int Loads(F f) const {
    auto it = loadTimes.find(f);
    return it == loadTimes.end() ? 0 : int(it->second.size());
  }
  // Matches the start of a line only, so "show" is also true for a "show-view" line.
  bool Called(const std::string& prefix) const {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }

  eng::Color background{1, 1, 1, 1};

 private:
  void Note(const char* what, F f, const std::string& unit) {
    units[f] = unit;
    calls.push_back(std::string(what) + " " + eng::AdFormatName(f));
  }
};
