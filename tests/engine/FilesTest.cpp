// The one byte reader: whole files, headers, missing files and the size limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Files.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Writes generated bytes to temporary files and checks that the reader returns exactly those
// bytes, or no value when it must refuse. The i / 251 term shifts the pattern as it goes on:
// offsets 0 and 256 hold 0 and 1, so a block read twice or out of order shows up in the
// comparison.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 251);
  return v;
}
}  // namespace

TEST(Files, ReadsWholeFilesHeadsAndRefusesWhatItCannot) {
  // The process id keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("lunchbox_files_" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* name;
    size_t size;
    size_t limit;
    bool readable;
  };
  const Case cases[] = {
      {"empty", 0, Files::kMaxBytes, true},
      {"small", 10, Files::kMaxBytes, true},
      {"several blocks", 300000, Files::kMaxBytes, true},
      {"at the limit", 1000, 1000, true},
      {"over the limit", 1001, 1000, false},
  };
  for (const Case& c : cases) {
    fs::path p = dir / c.name;
    auto bytes = Pattern(c.size);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_TRUE(Files::Exists(p.string())) << c.name;
    auto read = Files::Read(p.string(), c.limit);
    EXPECT_EQ(read.has_value(), c.readable) << c.name;
    if (read) EXPECT_EQ(*read, bytes) << c.name;
    // ReadHead takes no limit, so even the file Read refuses still gives its first 16 bytes.
    auto head = Files::ReadHead(p.string(), 16);
    ASSERT_TRUE(head) << c.name;
    // A file shorter than the request gives what it has: 10 bytes for "small", none for "empty".
    EXPECT_EQ(*head, std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min<size_t>(16, c.size)))
        << c.name;
  }
  // The directory exists on disk but is not a readable file, so it must be refused like the
  // missing path.
  for (const fs::path& p : {dir / "missing", dir}) {
    EXPECT_FALSE(Files::Exists(p.string())) << p;
    EXPECT_FALSE(Files::Read(p.string())) << p;
    EXPECT_FALSE(Files::ReadHead(p.string(), 4)) << p;
  }
  fs::remove_all(dir);
}

TEST(Files, ReadsFromWorkerThreads) {
  fs::path p = fs::temp_directory_path() / ("lunchbox_files_mt_" + std::to_string(getpid()));
  auto bytes = Pattern(200000);
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::vector<std::thread> workers;
  std::atomic<int> good = 0;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      // Each match adds 1, so 4 threads with 20 reads each must reach 80.
      for (int i = 0; i < 20; ++i) good += Files::Read(p.string()) == bytes;
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(good, 80);
  fs::remove(p);
}
