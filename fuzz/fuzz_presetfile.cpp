// libFuzzer harness: the preset file readers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzPlug.h"

namespace {
const std::string& Folder() {
  // Despite the name this is a path prefix: joined with the file name it gives, for process 123,
  // /tmp/kv-fuzz-presetfile-123-input.kvp, so processes running side by side do not overwrite each
  // other's input.
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/kv-fuzz-presetfile-" +
           std::to_string(::getpid()) + "-";
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string path = Folder() + "input.kvp";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  // The last byte's low bit chooses the form; testing size first keeps an empty input from reading
  // data[-1].
  const bool presetOnly = size && (data[size - 1] & 1);
  FuzzPlug plug(true);
  plug.CheckPresetFile("", "", "", Folder(), "input", ".kvp");

  // Marker texts: a refused load must leave both as they are, which the check after it tests.
  std::string name = "before", dataText = "before";
  const bool loaded = plug.LoadPresetFile("Brindlecor", "Korvanelle", "2.0.13", Folder(), "input",
                                          ".kvp", &name, presetOnly, true, &dataText);
  if (!loaded && (name != "before" || dataText != "before")) std::abort();
  plug.CheckValues();

  IPreset* record = plug.GetPreset(1);
  const bool imported = plug.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "2.0.13", record,
                                                    Folder(), "input", ".kvp", presetOnly);
  if (imported != loaded) std::abort();  // the same acceptance rules
  if (!imported && record->mInitialized) std::abort();
  if (imported && !plug.ApplyPreset(1, false)) std::abort();
  plug.CheckValues();

  FuzzPlug values(false);  // the value form of the import
  // A refusal passes here; only an import that succeeds and then cannot be applied aborts.
  if (values.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "", values.GetPreset(0), Folder(),
                                    "input", ".kvp", false) &&
      !values.ApplyPreset(0, false))
    std::abort();
  values.CheckValues();
  return 0;
}
