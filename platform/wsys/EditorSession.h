#pragma once
// A host-side session around an editor shown in a window of the stand-in: it owns the window,
// paces the editor's timer by rendered audio (one 60 Hz tick per 1/60 s of audio), replays a
// script of injected events and scripted service answers, and photographs the window.
//
// Script lines (blank lines and "#" comments are skipped; coordinates are editor points;
// modifiers: shift control option command right):
//   down X Y [mods]   up X Y [mods]   click X Y [mods]   dblclick X Y   drag X Y   move X Y
//   leave   wheel X Y DELTA [h]   key CODE [CHAR]   text WORDS...   deactivate   tick N
//   menu I/J/...|dismiss   panel PATH|cancel   color R G B|cancel   alert default|alternate|other|none
// Answers are queued when their line is reached, so they come before the event that asks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wsys/Injector.h"
#include "platform/wsys/Window.h"

namespace wsys {

class EditorSession {
 public:
  EditorSession(int width, int height, double backingScale = 1.0);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  Window* GetWindow() { return mWindow.get(); }
  // The view events are aimed at (the editor's pane); null aims at the content area.
  void SetEditorView(View* view) { mInput.SetView(view); }
  Injector& Input() { return mInput; }

  // Runs the ticks that nFrames more frames of audio at sampleRate bring due.
  void AdvanceAudio(long nFrames, double sampleRate);
  int TicksRun() const { return mTicks; }
  void Ticks(int n);

  // One script line, read: an injected event, a tick count or a queued answer.
  struct Action {
    std::string verb;
    std::vector<double> numbers;
    std::uint32_t modifiers = 0;
    int button = 1;
    std::string text;
    std::vector<int> path;
    bool cancel = false;
  };
  // Reads one line. True with *blank set for an empty or "#" comment line; false (with the
  // reason in *why) for a line it cannot read.
  static bool ParseAction(const std::string& line, Action* action, bool* blank, std::string* why);
  // Whether a line's first word is one of the verbs above.
  static bool IsActionVerb(const std::string& verb);
  // Performs one action in this session's window and the scripted services. Returns "", or
  // one line when a press or a drag found no control to take it ("click at 5 5 hits no
  // control").
  std::string Run(const Action& action);

  // Parses a script; false (with the line and reason in *error) on a line it cannot read.
  bool LoadScript(const std::string& path, std::string* error);
  bool ParseScript(const std::string& text, std::string* error);
  // Replays the loaded script from the start.
  void RunScript();

  bool WriteSnapshot(const std::string& path) const { return mWindow->WriteSnapshot(path); }

 private:
  std::unique_ptr<Window> mWindow;
  Injector mInput;
  std::vector<Action> mSteps;
  long double mFrames = 0.0;
  double mRate = 0.0;
  int mTicks = 0;
};

}  // namespace wsys
