/*
 * Drives an editor in an off-screen session: it owns one window, registers it with the main event
 * loop and turns rendered audio or script lines into timer ticks, input events and queued service
 * answers. Script text goes from LoadScript to ParseScript, which reads line by line with
 * ParseAction and stores the steps; RunScript then hands them to Run in order. ParseAction checks
 * how many numbers a verb has, and Run indexes them without checking again, so the two must change
 * together. The event loop and the services are process-wide, so sessions alive at the same time
 * share virtual time and answer queues.
 */
#include "platform/wsys/EditorSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/wsys/EventLoop.h"
#include "platform/wsys/Services.h"

namespace wsys {

// mInput takes the raw pointer of mWindow, so mWindow has to stay declared before it in the class.
// The view starts as null, which makes event coordinates relative to the content area until
// SetEditorView is called.
EditorSession::EditorSession(int width, int height, double backingScale)
    : mWindow(std::make_unique<Window>(width, height, backingScale)), mInput(mWindow.get(), nullptr) {
  MainEventLoop().AddWindow(mWindow.get());
}

// The loop holds a bare pointer and draws through it on each turn, so the window is taken off the
// list here, before the members are destroyed.
EditorSession::~EditorSession() { MainEventLoop().RemoveWindow(mWindow.get()); }

void EditorSession::Ticks(int n) {
  if (n <= 0) return;
  // Virtual time moves by n/60 s, so a timer with a 1/60 s interval fires n times. The loop is
  // shared, so other timers that fall due in that time fire as well.
  MainEventLoop().RunFor(n / 60.0);
  // Ticks asked for directly, as by a script's tick line, are counted together with those from
  // audio, and AdvanceAudio subtracts them from what is due.
  mTicks += n;
}

void EditorSession::AdvanceAudio(long nFrames, double sampleRate) {
  // Written as a negated comparison so that a NaN rate is refused too.
  if (nFrames <= 0 || !(sampleRate > 0.0)) return;
  if (sampleRate != mRate) {  // a new rate starts a new count
    mRate = sampleRate;
    mFrames = 0.0;
    mTicks = 0;
  }
  mFrames += nFrames;
  // The due count comes from the total number of frames, not from each block, so fractions of a
  // tick are not lost between calls. At 44100 Hz a tick takes 735 frames: blocks of 512 reach
  // totals of 512, 1024 and 1536, which give 0, 1 and 2 ticks due.
  const int due = static_cast<int>(std::floor(mFrames * 60.0L / mRate));
  // Only the ticks not yet run are passed on; Ticks ignores a difference of zero or less.
  Ticks(due - mTicks);
}

bool EditorSession::LoadScript(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseScript(ss.str(), error);
}

namespace {

// A decimal number as a person types it: an optional sign, digits, and decimals after a
// point; no exponent, no hexadecimal, no "inf" or "nan".
bool ParseDecimal(const std::string& w, double* out) {
  // The sign is skipped only when something follows it, so a lone "-" reaches the loop and is
  // refused there.
  std::size_t i = (w.size() > 1 && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
  bool digits = false, point = false;
  for (; i < w.size(); ++i) {
    if (w[i] >= '0' && w[i] <= '9') digits = true;
    else if (w[i] == '.' && !point) point = true;
    else return false;
  }
  // Refuses "." and "-.", while "5." and ".5" pass.
  if (!digits) return false;
  *out = std::strtod(w.c_str(), nullptr);
  // A very long run of digits overflows to infinity in strtod and is refused here.
  return std::isfinite(*out);
}

// A word of the line as a reason echoes it: its first 200 bytes.
std::string Echo(const std::string& w) {
  constexpr std::size_t kMaxEcho = 200;
  return w.size() <= kMaxEcho ? w : w.substr(0, kMaxEcho) + "... (" + std::to_string(w.size()) + " bytes)";
}

// Verbs whose words are numbers and modifiers.
const char* const kPlainVerbs[] = {"down", "up",  "click", "dblclick",   "drag", "move",
                                   "leave", "wheel", "key", "deactivate", "tick", "color"};

}  // namespace

bool EditorSession::IsActionVerb(const std::string& verb) {
  // These four verbs have their own argument syntax in ParseAction. The verbs in kPlainVerbs share
  // its last branch, so a new name there also needs a number count in that branch and a case in
  // Run.
  if (verb == "text" || verb == "menu" || verb == "panel" || verb == "alert") return true;
  for (const char* v : kPlainVerbs)
    if (verb == v) return true;
  return false;
}

// Fills a local action and moves it out only on success, so *action is untouched for a blank or
// refused line. action and blank must not be null; why may be.
bool EditorSession::ParseAction(const std::string& line, Action* action, bool* blank,
                                std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  std::istringstream words(line);
  Action s;
  *blank = !(words >> s.verb) || s.verb[0] == '#';
  if (*blank) return true;
  if (!IsActionVerb(s.verb)) return fail("unknown command " + Echo(s.verb));
  std::string w;
  if (s.verb == "text") {
    // Takes the rest of the line as it stands and drops just the one space after the verb, so
    // further leading spaces are typed as well. With nothing after the verb the text is empty.
    std::getline(words, s.text);
    if (!s.text.empty() && s.text[0] == ' ') s.text.erase(0, 1);
  } else if (s.verb == "menu") {
    if (!(words >> w)) return fail("menu needs a path or dismiss");
    // A dismissal leaves the path empty, which PopUpMenuSelect takes as closing the menu without a
    // choice.
    if (w != "dismiss") {
      std::istringstream parts(w);
      std::string part;
      while (std::getline(parts, part, '/')) {
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 10);
        // Positions count from 0, so "2/0" gives {2, 0}: the first item in the submenu of the
        // third. The empty test is needed because strtol reads an empty part, as in "2//0", as 0
        // without complaint. A number too big for a long is clamped by strtol and fails the upper
        // limit.
        if (part.empty() || *end || v < 0 || v > 100000) return fail("bad menu path " + Echo(w));
        s.path.push_back(static_cast<int>(v));
      }
    }
  } else if (s.verb == "panel") {
    if (!(words >> s.text)) return fail("panel needs a path or cancel");
    s.cancel = s.text == "cancel";
  } else if (s.verb == "alert") {
    if (!(words >> s.text)) return fail("alert needs a button");
    if (s.text != "default" && s.text != "alternate" && s.text != "other" && s.text != "none")
      return fail("unknown alert button " + Echo(s.text));
  } else {
    // Modifiers, flags and numbers may come in any order: "click shift 10 20" equals "click 10 20
    // shift". For key, a single-character word after the code is the character, not a number, so
    // "key 18 1" means code 18 with character '1'.
    while (words >> w) {
      if (w == "shift") s.modifiers |= kModShift;
      else if (w == "control") s.modifiers |= kModControl;
      else if (w == "option") s.modifiers |= kModOption;
      else if (w == "command") s.modifiers |= kModCommand;
      else if (w == "right") s.button = 2;
      else if (w == "h") s.text.assign(1, 'h');
      else if (w == "cancel") s.cancel = true;
      else if (s.verb == "key" && s.numbers.size() == 1 && w.size() == 1) s.text = w;
      else {
        double v = 0.0;
        // Coordinates, deltas, codes and counts: decimal and of a size an int holds.
        if (!ParseDecimal(w, &v) || std::fabs(v) > 1e6) return fail("bad word " + Echo(w));
        s.numbers.push_back(v);
      }
    }
    // The smallest count Run needs for each verb, as it reads n[0] up to n[2] directly. The last
    // case covers the pointer verbs, which need X and Y; leave and deactivate need none. Surplus
    // numbers are not refused by this test.
    std::size_t need = 0;
    if (s.verb == "wheel") need = 3;
    else if (s.verb == "key" || s.verb == "tick") need = 1;
    else if (s.verb == "color") need = s.cancel ? 0 : 3;
    else if (s.verb != "leave" && s.verb != "deactivate") need = 2;
    if (s.numbers.size() < need) return fail(s.verb + " needs " + std::to_string(need) + " numbers");
    if (s.verb == "tick" && (s.numbers[0] < 0.0 || s.numbers[0] != std::floor(s.numbers[0])))
      return fail("tick needs a whole count of 0 or more");
    if (s.verb == "color" && !s.cancel) {
      for (double c : s.numbers)
        if (c < 0.0 || c > 255.0 || c != std::floor(c))
          return fail("color needs three whole numbers from 0 to 255 (red, green, blue)");
    }
  }
  *action = std::move(s);
  return true;
}

// Collects the steps in a local list and replaces the stored script only when the whole text has
// been read; after an error the earlier script is still loaded.
bool EditorSession::ParseScript(const std::string& text, std::string* error) {
  std::vector<Action> steps;
  std::istringstream lines(text);
  std::string line, why;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    Action a;
    bool blank = false;
    if (!ParseAction(line, &a, &blank, &why)) {
      if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
    if (!blank) steps.push_back(std::move(a));
  }
  mSteps = std::move(steps);
  return true;
}

// Expects an action that ParseAction accepted. Answer verbs just append to a queue in the
// services, and the answers are taken from its front when the editor asks.
std::string EditorSession::Run(const Action& s) {
  const auto& n = s.numbers;
  Services& services = SystemServices();
  // Starts as handled, and only down, click and drag overwrite it. No other verb can therefore
  // reach the message below, which needs two coordinates.
  int handled = kNoErr;
  if (s.verb == "down") handled = mInput.MouseDown(n[0], n[1], s.modifiers, s.button);
  else if (s.verb == "up") mInput.MouseUp(n[0], n[1], s.modifiers, s.button);
  else if (s.verb == "click") {
    // The press decides whether a click hit something; the release is sent either way and its
    // result is not used.
    handled = mInput.MouseDown(n[0], n[1], s.modifiers, s.button);
    mInput.MouseUp(n[0], n[1], s.modifiers, s.button);
  } else if (s.verb == "dblclick") mInput.DoubleClick(n[0], n[1], s.modifiers);
  else if (s.verb == "drag") handled = mInput.MouseDrag(n[0], n[1], s.modifiers);
  else if (s.verb == "move") mInput.MouseMove(n[0], n[1], s.modifiers);
  else if (s.verb == "leave") mInput.MouseLeave();
  else if (s.verb == "wheel")
    mInput.Wheel(n[0], n[1], static_cast<int>(n[2]), s.text == "h" ? kWheelAxisX : kWheelAxisY,
                 s.modifiers);
  else if (s.verb == "key") mInput.Key(static_cast<int>(n[0]), s.text.empty() ? 0 : s.text[0], s.modifiers);
  else if (s.verb == "text") mInput.Text(s.text);
  else if (s.verb == "deactivate") mInput.Deactivate();
  else if (s.verb == "tick") Ticks(static_cast<int>(n[0]));
  else if (s.verb == "menu") services.mMenuAnswers.push_back(s.path);
  else if (s.verb == "panel")
    services.mPanelAnswers.push_back(s.cancel ? std::nullopt : std::optional<std::string>(s.text));
  else if (s.verb == "color")
    services.mColorAnswers.push_back(
        s.cancel ? std::nullopt
                 : std::optional<Rgb16>(Rgb16{static_cast<int>(n[0]), static_cast<int>(n[1]),
                                              static_cast<int>(n[2])}));
  else if (s.verb == "alert")
    services.mAlertAnswers.push_back(s.text == "default"     ? Services::kDefaultButton
                                     : s.text == "alternate" ? Services::kAlternateButton
                                     : s.text == "other"     ? Services::kOtherButton
                                                             : Services::kNoButton);
  if (handled != kEventNotHandled) return "";
  char where[64];
  std::snprintf(where, sizeof where, " at %g %g hits no control", n[0], n[1]);
  return s.verb + where;
}

void EditorSession::RunScript() {
  // The messages Run returns are dropped here. The steps stay stored, so the script can be
  // replayed.
  for (const Action& s : mSteps) Run(s);
}

}  // namespace wsys
