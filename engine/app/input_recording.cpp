/*
 * Translates a recorded game between its three forms: text lines, csRecordedEvent values and queue
 * events. Parsing splits the text into lines and words and passes them to a RecordReader, which
 * fills the caller's recording and keeps what the order rules need: whether the magic, seed, mode
 * and end lines were seen, and the last frame. The first bad line stops it. The format functions
 * write the same grammar the reader accepts, so a change to one side needs the same change on the
 * other.
 */
#include "engine/app/input_recording.h"

#include <sstream>

#include "engine/api/keys.h"
#include "engine/app/words.h"

namespace {

using kelvox::app::ParseNumber;
using kelvox::app::SplitWords;

constexpr int kMaxCoordinate = 16384;
constexpr csTicks kMaxStepMs = 60000;

// Both limits are inclusive, so 0 and 16384 pass. The pixel is not compared with the size in the
// mode line.
bool ParsePixel(const std::string& x, const std::string& y, int& outX, int& outY) {
  return ParseNumber(x, outX) && ParseNumber(y, outY) && outX >= 0 && outY >= 0 &&
         outX <= kMaxCoordinate && outY <= kMaxCoordinate;
}

// What a record file holds, read one line at a time.
class RecordReader {
 public:
  explicit RecordReader(csInputRecording& out) : out(out) {}

  // The words must not be empty, since w[0] is read unchecked; csParseRecording turns empty lines
  // away first. The first line is always taken as the magic line, whatever it holds.
  bool Line(int number, const std::vector<std::string>& w, std::string& why) {
    if (number == 1) return Magic(w, why);
    if (ended) {
      why = "nothing may follow the end";
      return false;
    }
    if (w[0] == "seed" || w[0] == "mode" || w[0] == "data" || w[0] == "version")
      return Header(w, why);
    return Frame(w, why);
  }

  bool Finish(std::string& why) const {
    if (!sawMagic) {
      why = "the file is empty, not a KELVOX record";
      return false;
    }
    // A file with only header lines fails here: with no step there is no frame to replay.
    if (!ended && out.steps.empty()) {
      why = "the record was cut before its first frame";
      return false;
    }
    return true;
  }

  // A record without its end line ends at the last frame it reached.
  void EndAtTheCut() {
    if (ended) return;
    out.cut = true;
    // If the last whole line is '240 move 5 5', the recording ends at frame 240.
    out.end = lastFrame;
  }

 private:
  bool Magic(const std::vector<std::string>& w, std::string& why) {
    int version = 0;
    if (w.size() != 2 || w[0] != kRecordMagic) {
      why = "not a KELVOX record (the first line must be \"" + std::string(kRecordMagic) +
            " <version>\")";
      return false;
    }
    if (!ParseNumber(w[1], version) || version != kRecordVersion) {
      why = "record version '" + w[1] + "' is not one this game reads (it reads " +
            std::to_string(kRecordVersion) + ")";
      return false;
    }
    sawMagic = true;
    return true;
  }

  // Header lines may come in any order, and a repeated one replaces the earlier value. Looking at
  // the steps is enough to know that frames have begun, because Frame accepts nothing before the
  // first step.
  bool Header(const std::vector<std::string>& w, std::string& why) {
    if (!out.steps.empty()) {
      why = "'" + w[0] + "' belongs before the first frame";
      return false;
    }
    if (w[0] == "data" || w[0] == "version") {
      if (w.size() != 2) {
        why = "usage: " + w[0] + " <one word>";
        return false;
      }
      (w[0] == "data" ? out.dataSet : out.version) = w[1];
      return true;
    }
    if (w[0] == "seed") {
      if (w.size() != 2 || !ParseNumber(w[1], out.seed)) {
        why = "usage: seed <number>";
        return false;
      }
      sawSeed = true;
      return true;
    }
    if (w.size() != 3 || !ParseNumber(w[1], out.width) || !ParseNumber(w[2], out.height) ||
        out.width < 1 || out.height < 1 || out.width > kMaxCoordinate ||
        out.height > kMaxCoordinate) {
      why = "usage: mode <width> <height>, each 1 to " + std::to_string(kMaxCoordinate);
      return false;
    }
    sawMode = true;
    return true;
  }

  bool Frame(const std::vector<std::string>& w, std::string& why) {
    unsigned long frame = 0;
    if (!ParseNumber(w[0], frame) || frame == 0) {
      why = "a frame number from 1 expected, found '" + w[0] + "'";
      return false;
    }
    if (w.size() < 2) {
      why = "a word expected after the frame number";
      return false;
    }
    if (!sawSeed || !sawMode) {
      why = "the seed and mode lines must come before the first frame";
      return false;
    }
    // An equal frame number is fine, since a frame's step and its events each have their own line.
    if (frame < lastFrame) {
      why = "frame " + w[0] + " comes after frame " + std::to_string(lastFrame);
      return false;
    }
    // The first step gives every frame a time to advance by, as later steps are written only on a
    // change. '2 step 16' and '1 move 5 5' are both refused as a first frame line.
    if (out.steps.empty() && (frame != 1 || w[1] != "step")) {
      why = "the first frame line must be '1 step <ms>'";
      return false;
    }
    // Set for every verb, so a cut record ends at its last named frame even when that line was an
    // event.
    lastFrame = frame;
    const std::string& verb = w[1];
    auto usage = [&](size_t args, const char* text) {
      // The frame number and the verb are the two extra words: '5 press 10 20' has four words for
      // two arguments.
      if (w.size() == args + 2) return true;
      why = std::string("usage: <frame> ") + text;
      return false;
    };
    csRecordedEvent ev;
    ev.frame = frame;
    if (verb == "step") {
      csTicks ms = 0;
      if (!usage(1, "step <ms>")) return false;
      if (!ParseNumber(w[2], ms) || ms > kMaxStepMs) {
        why = "a step is 0 to " + std::to_string(kMaxStepMs) + " ms, found '" + w[2] + "'";
        return false;
      }
      // Frames never go back, so a second step for the same frame can only follow the last one
      // stored.
      if (!out.steps.empty() && out.steps.back().frame == frame) {
        why = "two steps for one frame";
        return false;
      }
      out.steps.push_back({frame, ms});
      return true;
    }
    if (verb == "end") {
      if (!usage(0, "end")) return false;
      // The end may lie well past the last step or event, because frames without input or a
      // changed step leave no line.
      out.end = frame;
      ended = true;
      return true;
    }
    if (verb == "key") {
      if (!usage(2, "key down|up <name>")) return false;
      if (w[2] != "down" && w[2] != "up") {
        why = "key direction must be 'down' or 'up', found '" + w[2] + "'";
        return false;
      }
      ev.kind = w[2] == "down" ? csRecordedEvent::KeyDown : csRecordedEvent::KeyUp;
      ev.key = csKeyCodeFromName(w[3]);
      // Code 0 stands for a name that was not found, so no stored key event has a key of 0.
      if (!ev.key) {
        why = "unknown key name '" + w[3] + "'";
        return false;
      }
    } else if (verb == "press" || verb == "release" || verb == "move") {
      if (!usage(2, (verb + " <x> <y>").c_str())) return false;
      if (!ParsePixel(w[2], w[3], ev.x, ev.y)) {
        why = verb + " needs two pixel coordinates";
        return false;
      }
      ev.kind = verb == "press"     ? csRecordedEvent::Press
                : verb == "release" ? csRecordedEvent::Release
                                    : csRecordedEvent::Move;
    } else if (verb == "device") {
      if (!usage(1, "device pad|keyboard")) return false;
      if (w[2] != "pad" && w[2] != "keyboard") {
        why = "device must be 'pad' or 'keyboard', found '" + w[2] + "'";
        return false;
      }
      ev.kind = csRecordedEvent::Device;
      ev.key = w[2] == "pad" ? 1 : 0;
    } else if (verb == "quit") {
      if (!usage(0, "quit")) return false;
      ev.kind = csRecordedEvent::Quit;
    } else {
      why = "unknown word '" + verb + "'";
      return false;
    }
    // Steps and the end line have returned by now; only input events reach the list, and they stay
    // in file order, which is also frame order.
    out.events.push_back(ev);
    return true;
  }

  csInputRecording& out;
  bool sawMagic = false, sawSeed = false, sawMode = false, ended = false;
  unsigned long lastFrame = 0;
};

}  // namespace

bool csParseRecording(const std::string& text, csInputRecording& out, std::string& error) {
  // Whatever the caller had in the recording is cleared first. After a failure it holds the lines
  // read before the bad one and should not be used.
  out = csInputRecording();
  RecordReader reader(out);
  // A game that died may have left half a line at the end: it is dropped,
  // and the record ends where its whole lines do.
  const size_t whole = text.empty() || text.back() == '\n' ? text.size() : text.rfind('\n') + 1;
  // Without any newline rfind gives npos, and adding 1 wraps it to 0, so nothing is read and the
  // file counts as empty. An end line that lacks its newline is dropped too, and the record is
  // then marked cut.
  std::istringstream in(text.substr(0, whole));
  std::string line;
  int number = 1;
  for (; std::getline(in, line); ++number) {
    std::vector<std::string> words = SplitWords(line);
    std::string why;
    if (words.empty()) {
      why = "an empty line";
    } else if (reader.Line(number, words, why)) {
      continue;
    }
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  }
  std::string why;
  if (!reader.Finish(why)) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  }
  reader.EndAtTheCut();
  return true;
}

std::string csFormatRecordHeader(unsigned seed, int width, int height, const std::string& dataSet,
                                 const std::string& version) {
  std::string out = std::string(kRecordMagic) + " " + std::to_string(kRecordVersion) + "\nseed " +
                    std::to_string(seed) + "\nmode " + std::to_string(width) + " " +
                    std::to_string(height) + "\n";
  // An empty value is left out altogether, because the reader wants exactly one word after 'data'
  // and 'version'. A value with a space in it would be refused for the same reason.
  if (!dataSet.empty()) out += "data " + dataSet + "\n";
  if (!version.empty()) out += "version " + version + "\n";
  return out;
}

std::string csFormatRecordStep(unsigned long frame, csTicks ms) {
  return std::to_string(frame) + " step " + std::to_string(ms) + "\n";
}

std::string csFormatRecordEvent(const csRecordedEvent& ev) {
  std::string line = std::to_string(ev.frame);
  auto pixel = [&ev] { return " " + std::to_string(ev.x) + " " + std::to_string(ev.y); };
  switch (ev.kind) {
    case csRecordedEvent::KeyDown:
      // The key must have a name, or the line would be a word short when read back.
      // csRecordedFromEvent turns nameless keys away for this reason.
      return line + " key down " + csKeyNameFromCode(ev.key) + "\n";
    case csRecordedEvent::KeyUp:
      return line + " key up " + csKeyNameFromCode(ev.key) + "\n";
    case csRecordedEvent::Press:
      return line + " press" + pixel() + "\n";
    case csRecordedEvent::Release:
      return line + " release" + pixel() + "\n";
    case csRecordedEvent::Move:
      return line + " move" + pixel() + "\n";
    case csRecordedEvent::Device:
      return line + (ev.key ? " device pad\n" : " device keyboard\n");
    case csRecordedEvent::Quit:
      break;
  }
  return line + " quit\n";
}

std::string csFormatRecordEnd(unsigned long frame) { return std::to_string(frame) + " end\n"; }

// Compares the event's name with each input event's id. The result is reset and partly filled
// before the kind is known, so it means something only when true is returned. The position is
// copied for every kind, but only pointer lines write it.
bool csRecordedFromEvent(iObjectRegistry* reg, const iEvent& ev, unsigned long frame,
                         csRecordedEvent& out) {
  using csEventNameRegistry::GetID;
  const csEventID keyDown = GetID(reg, csevents::kKeyboardDown);
  const csEventID keyUp = GetID(reg, csevents::kKeyboardUp);
  const csEventID mouseDown = GetID(reg, csevents::kMouseDown);
  const csEventID mouseUp = GetID(reg, csevents::kMouseUp);
  const csEventID mouseMove = GetID(reg, csevents::kMouseMove);
  const csEventID device = GetID(reg, csevents::kInputDevice);
  const csEventID quit = GetID(reg, csevents::kQuit);
  out = csRecordedEvent();
  out.frame = frame;
  out.x = ev.mouseX;
  out.y = ev.mouseY;
  if (ev.Name == keyDown || ev.Name == keyUp) {
    // A key without a name cannot be written; no game binding can use it.
    if (csKeyNameFromCode(ev.rawCode).empty()) return false;
    // The direction comes from keyEventType, not from the event's name, so whoever builds a key
    // event must set both alike.
    out.kind =
        ev.keyEventType == csKeyEventTypeDown ? csRecordedEvent::KeyDown : csRecordedEvent::KeyUp;
    out.key = ev.rawCode;
  } else if (ev.Name == mouseDown) {
    out.kind = csRecordedEvent::Press;
  } else if (ev.Name == mouseUp) {
    out.kind = csRecordedEvent::Release;
  } else if (ev.Name == mouseMove) {
    out.kind = csRecordedEvent::Move;
  } else if (ev.Name == device) {
    out.kind = csRecordedEvent::Device;
    // Any value other than 0 counts as the pad and is stored as 1.
    out.key = ev.info ? 1 : 0;
  } else if (ev.Name == quit) {
    out.kind = csRecordedEvent::Quit;
  } else {
    return false;
  }
  return true;
}

// The frame number is not carried into the queue event, so the caller must post it in the right
// frame.
iEvent csEventFromRecorded(iObjectRegistry* reg, const csRecordedEvent& rec) {
  using csEventNameRegistry::GetID;
  iEvent ev;
  switch (rec.kind) {
    case csRecordedEvent::KeyDown:
    case csRecordedEvent::KeyUp: {
      const bool down = rec.kind == csRecordedEvent::KeyDown;
      ev.Name = GetID(reg, down ? csevents::kKeyboardDown : csevents::kKeyboardUp);
      ev.keyEventType = down ? csKeyEventTypeDown : csKeyEventTypeUp;
      // The record keeps a single code for a key, so the raw and cooked codes come back equal.
      ev.rawCode = ev.cookedCode = rec.key;
      break;
    }
    case csRecordedEvent::Press:
    case csRecordedEvent::Release:
      ev.Name = GetID(
          reg, rec.kind == csRecordedEvent::Press ? csevents::kMouseDown : csevents::kMouseUp);
      // The format names no button, so a replayed press or release is given button 1.
      ev.mouseButton = 1;
      break;
    case csRecordedEvent::Move:
      ev.Name = GetID(reg, csevents::kMouseMove);
      break;
    case csRecordedEvent::Device:
      ev.Name = GetID(reg, csevents::kInputDevice);
      ev.info = rec.key;
      break;
    case csRecordedEvent::Quit:
      ev.Name = GetID(reg, csevents::kQuit);
      break;
  }
  // Other kinds keep the position a new iEvent starts with.
  if (rec.kind == csRecordedEvent::Press || rec.kind == csRecordedEvent::Release ||
      rec.kind == csRecordedEvent::Move) {
    ev.mouseX = rec.x;
    ev.mouseY = rec.y;
  }
  return ev;
}
