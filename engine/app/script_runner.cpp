/*
 * Plays a frame-sorted command list with two separate cursors, one for input sent to the gate and
 * one for screenshots, dumps and marks. BeginFrame collects what is due, OnPresent reads the image
 * back, and EndFrame writes the results through Flush, which empties the due list. Frame 0
 * differs: the constructor begins it, and it is flushed by the first present that finds something
 * due, or else by the first DeliverInput. That call must therefore come before BeginFrame of the
 * next frame, which clears whatever is still due.
 */
#include "engine/app/script_runner.h"

#include <stb/stb_image_write.h>

#include <cstdio>

#include "engine/api/clock.h"
#include "engine/api/dump.h"
#include "engine/api/reporter.h"
#include "engine/api/whole_file.h"
#include "engine/app/input_gate.h"

namespace {
constexpr const char* kMsgId = "crystalspace.application.script";
}

csScriptRunner::csScriptRunner(iObjectRegistry* reg, std::vector<csScriptCommand> cmds)
    : registry(reg), commands(std::move(cmds)) {
  // The due list points into the commands member, which is filled by now and must not be resized
  // or reordered afterwards.
  BeginFrame(0);
}

// The canvas holds a pointer to this object, so it has to be cleared before the object goes. The
// canvas must still be alive here, or have been detached earlier.
csScriptRunner::~csScriptRunner() { DetachCanvas(); }

void csScriptRunner::AttachCanvas(iGraphics2D* c) {
  canvas = c;
  if (canvas) canvas->SetPresentListener(this);
}

void csScriptRunner::DetachCanvas() {
  if (canvas) canvas->SetPresentListener(nullptr);
  canvas = nullptr;
}

void csScriptRunner::DeliverInput(unsigned long frame, iInputGate* gate) {
  // Frame 0 has ended by the time the run loop starts, whether or not it
  // presented an image.
  if (!frameZeroDone) {
    frameZeroDone = true;
    // With no image presented, a frame 0 dump or mark is still written here, while a screenshot
    // ends in a warning.
    Flush();
  }
  using csEventNameRegistry::GetID;
  // Commands of skipped frames are caught up in order: going from frame 4 to 7 also sends those of
  // 5 and 6. The cursor never moves back, so nothing is sent twice.
  for (; nextInput < commands.size() && commands[nextInput].frame <= frame; ++nextInput) {
    const csScriptCommand& cmd = commands[nextInput];
    iEvent ev;
    switch (cmd.kind) {
      case csScriptCommand::KeyDown:
      case csScriptCommand::KeyUp: {
        bool down = cmd.kind == csScriptCommand::KeyDown;
        ev.Name = GetID(registry, down ? csevents::kKeyboardDown : csevents::kKeyboardUp);
        ev.keyEventType = down ? csKeyEventTypeDown : csKeyEventTypeUp;
        ev.rawCode = ev.cookedCode = cmd.key;
        gate->Post(ev);
        break;
      }
      case csScriptCommand::Click:
        // A click is a press and a release at the same place, both posted in one delivery.
        for (const char* name : {csevents::kMouseDown, csevents::kMouseUp}) {
          ev.Name = GetID(registry, name);
          ev.mouseX = cmd.x;
          ev.mouseY = cmd.y;
          ev.mouseButton = 1;
          gate->Post(ev);
        }
        break;
      case csScriptCommand::Move:
        ev.Name = GetID(registry, csevents::kMouseMove);
        ev.mouseX = cmd.x;
        ev.mouseY = cmd.y;
        gate->Post(ev);
        break;
      case csScriptCommand::PadDown:
      case csScriptCommand::PadUp:
        gate->PadButton(static_cast<kelvox::app::PadButton>(cmd.pad),
                        cmd.kind == csScriptCommand::PadDown);
        break;
      case csScriptCommand::Axis:
        gate->PadAxis(static_cast<kelvox::app::PadAxis>(cmd.pad), cmd.value);
        break;
      case csScriptCommand::Quit:
        ev.Name = GetID(registry, csevents::kQuit);
        gate->Post(ev);
        break;
      // Captures and marks share the list but belong to BeginFrame; this cursor just steps over
      // them.
      default:
        break;
    }
  }
}

std::string csScriptRunner::LinesNotReached() const {
  std::string lines;
  for (const csScriptCommand& cmd : commands) {
    bool capture = cmd.kind == csScriptCommand::Screenshot || cmd.kind == csScriptCommand::Dump;
    if (!capture || cmd.frame <= currentFrame) continue;
    lines += (lines.empty() ? "" : ", ") + std::to_string(cmd.line);
  }
  return lines;
}

void csScriptRunner::BeginFrame(unsigned long frame) {
  currentFrame = frame;
  due.clear();
  // Without this, a frame that presents nothing would write the previous frame's pixels as its
  // own.
  captured = false;
  while (nextCapture < commands.size() && commands[nextCapture].frame < frame) ++nextCapture;
  // A separate index is used, so nextCapture stays on the first command of this frame and moves on
  // at the next call.
  for (size_t i = nextCapture; i < commands.size() && commands[i].frame == frame; ++i) {
    if (commands[i].kind == csScriptCommand::Screenshot ||
        commands[i].kind == csScriptCommand::Dump || commands[i].kind == csScriptCommand::Mark)
      due.push_back(&commands[i]);
  }
}

void csScriptRunner::OnPresent() {
  if (presentHook) presentHook();
  if (due.empty()) return;
  // The last image of a frame is the one it shows, so each present replaces
  // the capture.
  for (const csScriptCommand* cmd : due) {
    // Reading the image back also waits until it is finished, which is
    // what a mark tells the outside.
    if ((cmd->kind == csScriptCommand::Screenshot || cmd->kind == csScriptCommand::Mark) &&
        canvas) {
      // One read serves all the screenshots and marks of the frame, hence the break. A frame with
      // only dumps reads nothing back. If a later read fails, an earlier good one no longer
      // counts.
      captured = canvas->ReadPixels(pixels, pixelsW, pixelsH);
      break;
    }
  }
  if (currentFrame == 0) {
    // Frame 0 is exactly the first image presented.
    Flush();
    // Keeps the next DeliverInput from flushing frame 0 a second time.
    frameZeroDone = true;
  }
}

void csScriptRunner::EndFrame() { Flush(); }

void csScriptRunner::Flush() {
  for (const csScriptCommand* cmd : due) {
    if (cmd->kind == csScriptCommand::Screenshot)
      WriteScreenshot(cmd->path);
    else if (cmd->kind == csScriptCommand::Mark)
      WriteMark();
    else
      WriteDump(cmd->path);
  }
  // A second Flush in the same frame then finds nothing to write.
  due.clear();
}

void csScriptRunner::WriteScreenshot(const std::string& path) {
  // This is a warning and not a Failure, so a run without a display is not counted as failed for
  // it.
  if (!captured) {
    csReport(registry, CS_REPORTER_SEVERITY_WARNING, kMsgId,
             "screenshot '%s' at frame %lu: no image was presented (the null video driver "
             "draws nothing)",
             path.c_str(), currentFrame);
    return;
  }
  std::vector<uint8_t> png;
  // The stb library takes a plain function pointer, so the lambda captures nothing and gets the
  // vector through the context argument. Each call appends its bytes to those already there.
  auto append = [](void* out, void* bytes, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(out);
    v->insert(v->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
  };
  // Set beforehand because the encoder reports failure only by returning 0, without a message.
  std::string error = "cannot encode '" + path + "'";
  // Rows are tightly packed at four bytes a pixel, so an image 640 pixels wide has a stride of
  // 2560.
  if (!stbi_write_png_to_func(append, &png, pixelsW, pixelsH, 4, pixels.data(), pixelsW * 4) ||
      png.empty() || !csWriteWholeFile(path, png.data(), png.size(), error))
    Failure("screenshot", error);
}

void csScriptRunner::Failure(const char* what, const std::string& error) {
  ++failures;
  csReport(registry, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s at frame %lu: %s", what, currentFrame,
           error.c_str());
}

void csScriptRunner::WriteMark() {
  // Another process may be timing this line, so it leaves at once.
  std::printf("mark %lu\n", currentFrame);
  // Output to a pipe is usually buffered in blocks, and the line would otherwise wait there.
  std::fflush(stdout);
}

void csScriptRunner::WriteDump(const std::string& path) {
  nlohmann::json root;
  root["frame"] = currentFrame;
  csRef<iVirtualClock> clock(csQueryRegistry<iVirtualClock>(registry));
  root["time_ms"] = clock ? clock->GetCurrentTicks() : 0;
  // Both arrays are made up front, so a reader finds them, if empty, even when no dump registry
  // exists.
  root["entities"] = nlohmann::json::array();
  root["sounds"] = nlohmann::json::array();
  if (csRef<iStateDumpRegistry> dumps = csQueryRegistry<iStateDumpRegistry>(registry))
    dumps->DumpAll(root);
  std::string text = root.dump(2) + '\n';
  std::string error;
  if (!csWriteWholeFile(path, text.data(), text.size(), error)) Failure("dump", error);
}
