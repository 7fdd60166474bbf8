#pragma once
// The meter module as a host holds it in the host-driven tests: an instance with its controls
// set from texts, planar buffers, a settings folder of the test's own, and the host chunk of
// the meter's state cut into its parts and joined again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/hostdriver/HostDriver.h"
#include "platform/hostlib/HostFacing.h"
#include "platform/wsys/EditorSession.h"

// Under the leak checker: thread-local blocks are not scanned as roots. The module, loaded
// with dlopen, keeps a thread-local drawing buffer, and the checker's own record of such a
// block in a loaded module is unreliable (it read a wild range and crashed at exit). Objects
// reachable only from thread-local storage are gone by then: exit runs their destructors
// before the leak check. (Defined here for the one file of each host-driven test executable
// that includes this header.)
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

namespace hostedmeter {

struct Planar {
  Planar(int channels, long frames)
      : data(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames))) {
    for (auto& ch : data) ptrs.push_back(ch.data());
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> ptrs;
};

// A stereo 48 kHz instance of the meter with the host's block size and the controls set from
// "Name=text" pairs; null (and a failure noted) when any step fails.
inline std::unique_ptr<kvhost::HostInstance> StereoInstance(
    kvhost::HostModule& module, int blockSize, std::initializer_list<const char*> sets) {
  std::string error;
  kvhost::InstanceOptions o;
  o.numChannels = 2;
  o.sampleRate = 48000.0;
  o.hostBlockSize = blockSize;
  auto inst = kvhost::HostInstance::Create(module, o, &error);
  if (!inst) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  for (const char* set : sets) {
    const std::string s = set;
    const std::size_t eq = s.find('=');
    if (inst->SetControlFromText(inst->FindControl(s.substr(0, eq)), s.substr(eq + 1)) !=
        hostlib::kNoErr) {
      ADD_FAILURE() << set;
      return nullptr;
    }
  }
  return inst;
}

// Opens the instance's editor in the session's window (made at the editor's size). An editor
// that changes its size on opening asks the host for a new window, which it gets, as a host
// gives it. False when the process has no view.
inline bool OpenEditorIn(kvhost::HostInstance& inst, wsys::EditorSession& session) {
  const long dispatches = kvhost::DispatchCount();
  if (!inst.OpenEditor(session.GetWindow())) return false;
  session.Ticks(1);
  if (kvhost::DispatchCount() == dispatches) return true;
  int w = 0, h = 0;
  if (!inst.EditorSize(&w, &h)) return false;
  inst.CloseEditor();
  wsys::Rect bounds = session.GetWindow()->ContentBounds();
  bounds.w = w;
  bounds.h = h;
  session.GetWindow()->SetContentBounds(bounds);
  return inst.OpenEditor(session.GetWindow());
}

// A host chunk of the meter's state cut into its parts: the host's header, the state up to the
// history tag (its header and its parameter section), then both lists as their counts and
// record images.
struct StateParts {
  std::vector<std::uint8_t> host;
  std::vector<std::uint8_t> head;
  std::uint32_t running = 0, stored = 0;
  std::vector<std::uint8_t> runningImages, storedImages;
};

constexpr std::size_t kImage = 220;

inline std::uint32_t WordAt(const std::vector<std::uint8_t>& b, std::size_t pos) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b.at(pos + i)) << (8 * i);
  return v;
}

inline void PutWord(std::vector<std::uint8_t>* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline StateParts Split(const std::vector<std::uint8_t>& chunk) {
  StateParts s;
  const std::size_t state = hostlib::kChunkHeaderSize;
  const std::size_t tag = state + 16 + WordAt(chunk, state + 12);
  s.host.assign(chunk.begin(), chunk.begin() + static_cast<long>(state));
  s.head.assign(chunk.begin() + static_cast<long>(state), chunk.begin() + static_cast<long>(tag));
  std::size_t p = tag + 12;
  s.running = WordAt(chunk, p);
  p += 4;
  s.runningImages.assign(chunk.begin() + static_cast<long>(p),
                         chunk.begin() + static_cast<long>(p + s.running * kImage));
  p += s.running * kImage;
  s.stored = WordAt(chunk, p);
  p += 4;
  s.storedImages.assign(chunk.begin() + static_cast<long>(p),
                        chunk.begin() + static_cast<long>(p + s.stored * kImage));
  return s;
}

// The chunk of the parts, as the meter writes it; the running list cut to its first `running`
// records.
inline std::vector<std::uint8_t> Join(const StateParts& s, std::uint32_t running) {
  std::vector<std::uint8_t> c = s.host;
  c.insert(c.end(), s.head.begin(), s.head.end());
  PutWord(&c, 0xF0E1D2C5u);
  PutWord(&c, static_cast<std::uint32_t>(12 + (running + s.stored) * kImage));
  PutWord(&c, 2);
  PutWord(&c, running);
  c.insert(c.end(), s.runningImages.begin(), s.runningImages.begin() + running * kImage);
  PutWord(&c, s.stored);
  c.insert(c.end(), s.storedImages.begin(), s.storedImages.end());
  PutWord(&c, 0xF0E1D2C6u);
  PutWord(&c, 0);
  return c;
}

// A settings folder of the test's own (the meter's default preset and exports), removed at the
// end; the meter module opened from it.
struct SettingsRoot {
  SettingsRoot() {
    if (!mkdtemp(path)) path[0] = '\0';
    setenv("XDG_DATA_HOME", path, 1);
  }
  ~SettingsRoot() {
    std::error_code ec;
    if (path[0]) std::filesystem::remove_all(path, ec);
  }
  char path[40] = "/tmp/kv-meter-threads-XXXXXX";
};


}  // namespace hostedmeter
