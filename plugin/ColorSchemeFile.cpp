#include "plugin/ColorSchemeFile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "controls/kit/ColorFromHexString.h"
#include "platform/files/RegularFile.h"
#include "meter/MeasurementExport.h"

namespace kvscheme {
namespace {

// Reads one whole line (its LF included, when there is one) into buf. A line longer than the
// buffer is read to its end and counts as a line that is too long (an empty text).
bool ReadLine(std::FILE* file, char* buf, std::size_t size) {
  if (!std::fgets(buf, static_cast<int>(size), file)) return false;
  const std::size_t n = std::strlen(buf);
  if (n + 1 == size && buf[n - 1] != '\n') {
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
    buf[0] = '\0';
  }
  return true;
}

}  // namespace

bool ParseColorLine(const char* line, IColor* color) {
  if (!line || line[0] != '#') return false;
  for (int i = 1; i <= 6; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
  }
  const char* rest = line + 7;
  if (*rest == '\r') ++rest;
  if (*rest == '\n') ++rest;
  if (*rest != '\0') return false;
  *color = ColorFromHexString(line);
  color->A = 255;
  return true;
}

bool SaveScheme(const char* path, const char* tag, const IColor* const* colors, int count) {
  auto write = [&](std::FILE* f) {
    bool ok = std::fprintf(f, "%s\n%02d\n", tag, 1) > 0;
    for (int i = 0; ok && i < count; ++i) {
      ok = std::fprintf(f, "#%02X%02X%02X\n", colors[i]->R & 0xFF, colors[i]->G & 0xFF,
                        colors[i]->B & 0xFF) > 0;
    }
    return ok;
  };
  return kvexport::WriteFileWith(path ? path : "", false, write).ok;
}

int LoadScheme(const char* path, const char* tag, IColor* const* colors, int count) {
  if (!path || !*path) return 0;
  // A FIFO chosen in the file dialog would block a plain open until a writer came; a folder or
  // a device is no scheme either. Such a file changes nothing, as a missing one.
  std::FILE* file = kvfiles::OpenRegularFileStream(path, "colour scheme", nullptr);
  if (!file) return 0;
  char line[2048];
  int taken = 0;
  int version = 0;
  if (ReadLine(file, line, sizeof line) && std::strncmp(line, tag, 4) == 0 &&
      ReadLine(file, line, sizeof line) && std::sscanf(line, "%2d", &version) != 0) {
    for (int i = 0; i < count && ReadLine(file, line, sizeof line); ++i) {
      IColor c;
      if (!ParseColorLine(line, &c)) continue;
      *colors[i] = c;
      ++taken;
    }
  }
  std::fclose(file);
  return taken;
}

}  // namespace kvscheme
