#pragma once
// A path that behaves like a full disk: every write to it fails with ENOSPC. The system's
// /dev/full when it is the real device, else the same device made in `folder` (containers
// often have no /dev/full; root may make one). Empty when neither is possible.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

inline std::string FullDevice(const std::filesystem::path& folder) {
  struct stat st {};
  if (::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) return "/dev/full";
  std::filesystem::create_directories(folder);
  std::string own = (folder / "full").string();
  if (::stat(own.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) return own;
  if (::mknod(own.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0) return own;
  return "";
}
