/*
 * Turns the dialogs recorded by the window system's services into alert, warning and failure
 * lines, naming the script line where one applies. The services' lists grow during the run; the
 * watch keeps one cursor per list, and Scan reports what lies between the cursor and the end.
 * Beside the services' answer queues it holds queues of script line numbers, so that an answer
 * taken by a dialog can be traced to the line that gave it. AfterLine and Check scan while the run
 * goes on; Finish ends the script's part, since it drops the answers still waiting.
 */
#include "tools/host/DialogWatch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/wsys/Services.h"
#include "tools/host/HostScript.h"

namespace kvhost {

namespace {

// The alerts of a failed export (the CSV, the log or the automatic one) and of a preset file
// that could not be loaded.
bool IsFailureAlert(const std::string& title) {
  // Matched by exact title: an alert whose header differs in any way is still told but does not
  // count as a failure.
  return title == "Export" || title == "Load Preset";
}

}  // namespace

std::string AlertLine(const std::string& title, const std::string& text) {
  std::string line = title.empty() ? text : title + ": " + text;
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break, so "a\r\nb" gives "a / b", while two LF in a row give two
      // separators.
      if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
      out += " / ";
    } else {
      out += c;
    }
  }
  return out;
}

DialogWatch::DialogWatch(std::function<void(const std::string&)> alert,
                         std::function<void(const std::string&)> warn,
                         std::function<void(const std::string&)> fail)
    : mAlert(std::move(alert)), mWarn(std::move(warn)), mFail(std::move(fail)) {
  // Starting the cursors at the current sizes keeps dialogs recorded before this watch out of its
  // report.
  const wsys::Services& s = wsys::SystemServices();
  mMenus = s.mMenus.size();
  mPanels = s.mPanels.size();
  mColors = s.mColors.size();
  mAlerts = s.mAlerts.size();
}

DialogWatch::~DialogWatch() { wsys::SystemServices().mSaveAnswerCheck = nullptr; }

void DialogWatch::CheckSaveAnswers(std::function<std::string(const std::string& path)> check) {
  wsys::SystemServices().mSaveAnswerCheck = std::move(check);
}

void DialogWatch::AnswerPanel(const std::string& path) {
  // No line number joins mPanelAnswers here, so with that queue empty AnswerLine falls back to
  // Where().
  wsys::SystemServices().mPanelAnswers.push_back(path);
}

std::size_t DialogWatch::PanelsShown() const { return wsys::SystemServices().mPanels.size(); }

bool DialogWatch::PanelTookAnswerSince(std::size_t before) const {
  const wsys::Services& s = wsys::SystemServices();
  for (std::size_t i = before; i < s.mPanels.size(); ++i) {
    if (s.mPanels[i].answered && s.mPanels[i].refused.empty()) return true;
  }
  return false;
}

std::string DialogWatch::Where() const {
  return mLine > 0 ? "script line " + std::to_string(mLine) + ": " : "";
}

std::string DialogWatch::AnswerLine(std::deque<int>* lines) const {
  if (lines->empty()) return Where();
  const int line = lines->front();
  lines->pop_front();
  return "script line " + std::to_string(line) + ": ";
}

void DialogWatch::AfterLine(const ScriptLine& line, const std::string& missed) {
  // An answer line opens no dialog: its answer waits for the dialogs after it.
  mLine = line.lineNo;
  const std::string& verb = line.action.verb;
  std::deque<int>* answers = nullptr;
  if (line.kind == ScriptLine::kEditor) {
    if (verb == "menu") answers = &mMenuAnswers;
    else if (verb == "panel") answers = &mPanelAnswers;
    else if (verb == "color") answers = &mColorAnswers;
    else if (verb == "alert") answers = &mAlertAnswers;
  }
  // Queued before Scan so that the number is there for any dialog that takes the answer; `missed`
  // is told last, after the dialogs of the line.
  if (answers) answers->push_back(line.lineNo);
  Scan();
  if (!missed.empty()) mWarn(Where() + missed);
}

void DialogWatch::Check() { Scan(); }

void DialogWatch::Scan() {
  const wsys::Services& s = wsys::SystemServices();
  // The cursors are members that move with the loops, so each record is told once, however often
  // Scan runs.
  for (; mMenus < s.mMenus.size(); ++mMenus) {
    const wsys::MenuShown& m = s.mMenus[mMenus];
    if (!m.answered) {
      mWarn(Where() + "a menu of " + std::to_string(m.items.size()) +
            " items opened without a menu answer; it was dismissed");
    } else {
      const std::string at = AnswerLine(&mMenuAnswers);
      if (!m.refused.empty()) mWarn(at + "the menu answer chose nothing: " + m.refused);
    }
  }
  for (; mPanels < s.mPanels.size(); ++mPanels) {
    const wsys::PanelShown& p = s.mPanels[mPanels];
    if (p.answered) {
      // Fetched before the refusal is looked at, because an accepted answer must leave the queue
      // too.
      const std::string at = AnswerLine(&mPanelAnswers);
      if (p.refused.empty()) continue;
      if (!p.save) {
        mWarn(at + "the open panel refused the panel answer: " + p.refused + "; it was cancelled");
        continue;
      }
      // A save panel's answer is an output of the run: refused, it fails the run.
      mFail(at + p.refused + "; the panel was cancelled");
      ++mFailures;
      continue;
    }
    mWarn(Where() + (p.save ? "a save panel" : "an open panel") +
          " opened without a panel answer; it was cancelled");
  }
  for (; mColors < s.mColors.size(); ++mColors) {
    if (s.mColors[mColors].answered) {
      // Called only to take the line number off the queue; its text is dropped.
      AnswerLine(&mColorAnswers);
      continue;
    }
    mWarn(Where() + "the colour dialog opened without a color answer; it was cancelled");
  }
  for (; mAlerts < s.mAlerts.size(); ++mAlerts) {
    const wsys::AlertShown& a = s.mAlerts[mAlerts];
    mAlert(AlertLine(a.header, a.message));
    // Counted whether or not the alert was answered; it is told through mAlert alone, not mFail.
    if (IsFailureAlert(a.header)) ++mFailures;
    if (a.answered) {
      AnswerLine(&mAlertAnswers);
    } else if (!a.alternateButton.empty() || !a.otherButton.empty()) {
      // A question without an answer: its default button was pressed for the script.
      mWarn(Where() + "the alert \"" + a.header +
            "\" asked without an alert answer; its default button was pressed");
    }
  }
}

void DialogWatch::Finish() {
  // Dialogs shown since the last step claim their line numbers first, or their answers would be
  // told as unused.
  Scan();
  const std::pair<std::deque<int>*, const char*> kinds[] = {{&mMenuAnswers, "menu"},
                                                            {&mPanelAnswers, "panel"},
                                                            {&mColorAnswers, "color"},
                                                            {&mAlertAnswers, "alert"}};
  // In the order of the script's lines, whatever their kind.
  std::vector<std::pair<int, const char*>> unused;
  for (const auto& [lines, verb] : kinds) {
    for (int line : *lines) unused.emplace_back(line, verb);
    lines->clear();
  }
  std::sort(unused.begin(), unused.end());
  for (const auto& [line, verb] : unused)
    mWarn("script line " + std::to_string(line) + ": the " + verb + " answer was taken by no dialog");
  // The services' queues are emptied along with the line numbers above, so the two stay in step.
  wsys::Services& s = wsys::SystemServices();
  s.mMenuAnswers.clear();
  s.mPanelAnswers.clear();
  s.mColorAnswers.clear();
  s.mAlertAnswers.clear();
}

}  // namespace kvhost
