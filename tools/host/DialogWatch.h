// What the plug-in asked of the window system during a run, told as kvhost's lines: every
// alert it raised (title and text), and the script's misses the dialogs show: a dialog that
// opened without a scripted answer, an answer that no dialog took, and a menu answer that
// chose nothing (an item outside the menu, a disabled one). The window system's services
// record every dialog; the watch reads what is new after each step of the run.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace kvhost {

struct ScriptLine;

class DialogWatch {
 public:
  // `alert` takes each alert's line, `warn` each warning (both without the program's prefix).
  DialogWatch(std::function<void(const std::string&)> alert,
              std::function<void(const std::string&)> warn);

  // After a script line ran (its answer, if it is one, is queued now); `missed` is the
  // editor's note on an action that found no control ("" when it found one).
  void AfterLine(const ScriptLine& line, const std::string& missed);
  // After a step without a script line (audio with editor ticks, the last look).
  void Check();
  // At the end of the run: the answers no dialog took.
  void Finish();

  // Whether an alert told of an export or a load that failed.
  bool SawFailure() const { return mFailures > 0; }

 private:
  void Scan();
  std::string Where() const;
  std::string AnswerLine(std::deque<int>* lines) const;

  std::function<void(const std::string&)> mAlert, mWarn;
  int mLine = 0;  // the script line run last (0 before any)
  std::size_t mMenus = 0, mPanels = 0, mColors = 0, mAlerts = 0;
  // The script lines of the answers queued and not yet taken, oldest first.
  std::deque<int> mMenuAnswers, mPanelAnswers, mColorAnswers, mAlertAnswers;
  int mFailures = 0;
};

// One line of an alert: "TITLE: TEXT", the text's line breaks as " / ".
std::string AlertLine(const std::string& title, const std::string& text);

}  // namespace kvhost
