/*
 * Finds the user's folders from the environment with fallbacks, creates folders, and maps bundle
 * identifiers to a resource folder and module file. The folder lookups read the environment on
 * every call and store nothing, so a changed variable takes effect at once. Bundles live in one
 * process-wide map, and each access to it holds the same lock.
 */
#include "platform/wsys/Paths.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace wsys {

namespace {

// An unset variable and an empty one look the same to callers, so both lead to the fallback.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Stops at one character, so the root "/" survives.
std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" in the user-dirs file.
std::string DesktopFromUserDirs() {
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=";
  while (std::getline(in, line)) {
    // The key must start the line, which passes over commented-out entries; the first match wins.
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With home /home/u, "$HOME/Desktop" becomes "/home/u/Desktop".
    if (v.compare(0, 5, "$HOME") == 0) v = HomeFolder() + v.substr(5);
    return v;
  }
  return {};
}

std::mutex& BundleLock() {
  // Being local to the function, the lock is built on first use, so registering from another
  // file's static initialiser works.
  static std::mutex m;
  return m;
}
std::map<std::string, Bundle>& Bundles() {
  static std::map<std::string, Bundle> b;
  return b;
}

}  // namespace

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return StripSlash(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return StripSlash(pw->pw_dir);
  return "/";
}

std::string ExpandTilde(const std::string& path) {
  if (path == "~") return HomeFolder();
  // Only the user's own "~/" is expanded; "~name/x" comes back unchanged. Cutting one character
  // keeps the slash for the join.
  if (path.compare(0, 2, "~/") == 0) return HomeFolder() + path.substr(1);
  return path;
}

std::string AppSupportFolder() {
  // The XDG rules take only an absolute path; a relative one would name a folder that moves
  // with the host's working folder, so it is ignored as if unset.
  const std::string xdg = ExpandTilde(Env("XDG_DATA_HOME"));
  if (!xdg.empty() && xdg[0] == '/') return StripSlash(xdg);
  return HomeFolder() + "/.local/share";
}

std::string DesktopFolder() {
  std::string d = Env("XDG_DESKTOP_DIR");
  if (d.empty()) d = DesktopFromUserDirs();
  // A configured folder that does not exist is passed over, and the search goes on with ~/Desktop.
  // The user-dirs file is read only if the variable is empty.
  if (!d.empty() && IsFolder(ExpandTilde(d))) return StripSlash(ExpandTilde(d));
  const std::string desk = HomeFolder() + "/Desktop";
  if (IsFolder(desk)) return desk;
  return HomeFolder();
}

bool MakeFolders(const std::string& path) {
  const std::string p = StripSlash(ExpandTilde(path));
  if (p.empty()) return false;
  if (IsFolder(p)) return true;
  // Parents first; each one made with mode 0700 (less when the umask takes bits away).
  for (std::size_t pos = p.find('/', 1); pos != std::string::npos; pos = p.find('/', pos + 1)) {
    const std::string part = p.substr(0, pos);
    // The search starts at 1 to skip the root: "/a/b/c" makes "/a" and "/a/b" here and the last
    // part below. EEXIST is no failure, since another process may have just made the folder; if
    // the name belongs to a plain file, the final IsFolder returns false.
    if (!IsFolder(part) && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsFolder(p);
}

void RegisterBundle(const std::string& id, const Bundle& bundle) {
  std::lock_guard<std::mutex> lock(BundleLock());
  Bundles()[id] = bundle;
}

void UnregisterBundle(const std::string& id) {
  std::lock_guard<std::mutex> lock(BundleLock());
  Bundles().erase(id);
}

bool FindBundle(const std::string& id, const void* codeAddress, Bundle* out) {
  {
    // The inner block releases the lock before the slower module lookup, which does not use the
    // map.
    std::lock_guard<std::mutex> lock(BundleLock());
    auto it = Bundles().find(id);
    if (it != Bundles().end()) {
      if (out) *out = it->second;
      return true;
    }
  }
  Dl_info info{};
  if (!codeAddress || dladdr(codeAddress, &info) == 0 || !info.dli_fname || !*info.dli_fname)
    return false;
  std::string file = info.dli_fname;
  // For the main program the loader may report just the name it was started with, without a
  // folder, so the real path is read from /proc. readlink adds no terminating zero, hence the
  // assignment by length.
  if (file.find('/') == std::string::npos) {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return false;
    file.assign(buf, static_cast<std::size_t>(n));
  }
  Bundle b;
  b.executablePath = file;
  const std::size_t slash = file.rfind('/');
  // "/opt/ed/ed.so" gives "/opt/ed"; a file directly under the root gives "/" instead of an empty
  // text.
  b.resourceFolder = slash == 0 ? std::string(1, '/') : file.substr(0, slash);
  if (out) *out = b;
  return true;
}

}  // namespace wsys
