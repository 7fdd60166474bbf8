// What the plug-in asked of the window system during a run, told as kvhost's lines: every
// alert it raised (title and text), the script's misses the dialogs show (a dialog that
// opened without a scripted answer, an answer that no dialog took, a menu answer that chose
// nothing: an item outside the menu, a disabled one), and a save panel's answer that the
// run's check refused. The window system's services record every dialog; the watch reads
// what is new after each step of the run.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace kvhost {

struct ScriptLine;

class DialogWatch {
 public:
  // `alert` takes each alert's line, `warn` each warning, `fail` each failure (all without
  // the program's prefix).
  DialogWatch(std::function<void(const std::string&)> alert,
              std::function<void(const std::string&)> warn,
              std::function<void(const std::string&)> fail);
  // Takes the save-answer check out of the services again.
  ~DialogWatch();
  DialogWatch(const DialogWatch&) = delete;
  DialogWatch& operator=(const DialogWatch&) = delete;

  // Every answer a save panel takes from now on is first given to `check`: a line that
  // refuses it cancels the panel, and the run fails (a failure, as a failed export is).
  void CheckSaveAnswers(std::function<std::string(const std::string& path)> check);
  // Queues an answer of the host's own for the next panel (no script line gave it).
  void AnswerPanel(const std::string& path);

  // After a script line ran (its answer, if it is one, is queued now); `missed` is the
  // editor's note on an action that found no control ("" when it found one).
  void AfterLine(const ScriptLine& line, const std::string& missed);
  // After a step without a script line (audio with editor ticks, the last look).
  void Check();
  // At the end of the script's part of the run: the answers no dialog took are told, and
  // dropped, so that a later dialog of the host's own does not take one.
  void Finish();

  // How many alerts told of an export or a load that failed, and save answers were refused.
  int Failures() const { return mFailures; }
  bool SawFailure() const { return mFailures > 0; }
  // The panels shown so far, and whether one shown after the first `before` of them took its
  // answer (it was answered and not refused).
  std::size_t PanelsShown() const;
  bool PanelTookAnswerSince(std::size_t before) const;

 private:
  void Scan();
  std::string Where() const;
  std::string AnswerLine(std::deque<int>* lines) const;

  std::function<void(const std::string&)> mAlert, mWarn, mFail;
  int mLine = 0;  // the script line run last (0 before any)
  std::size_t mMenus = 0, mPanels = 0, mColors = 0, mAlerts = 0;
  // The script lines of the answers queued and not yet taken, oldest first.
  std::deque<int> mMenuAnswers, mPanelAnswers, mColorAnswers, mAlertAnswers;
  int mFailures = 0;
};

// One line of an alert: "TITLE: TEXT", the text's line breaks as " / ".
std::string AlertLine(const std::string& title, const std::string& text);

}  // namespace kvhost
