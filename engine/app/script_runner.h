// Plays a parsed script against the run loop: input events before their
// frame, screenshots and dumps of the image presented at their frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/api/event.h"
#include "engine/api/graphics.h"
#include "engine/app/script.h"

struct iInputGate;

class csScriptRunner : public iPresentListener {
 public:
  csScriptRunner(iObjectRegistry* reg, std::vector<csScriptCommand> commands);
  ~csScriptRunner() override;

  // Attaches to the canvas once it exists, so frame 0 (the first image
  // presented) can be captured.
  void AttachCanvas(iGraphics2D* canvas);
  void DetachCanvas();
  // Hands the input and the quit of every command up to `frame` to the gate.
  void DeliverInput(unsigned long frame, iInputGate* gate);
  // Marks the screenshots and dumps due at `frame`.
  void BeginFrame(unsigned long frame);
  // Writes what the frame captured.
  void EndFrame();

  void OnPresent() override;
  // Called whenever an image is presented, before the captures.
  void SetPresentHook(std::function<void()> hook) { presentHook = std::move(hook); }

  // Writes a dump of the world now (the end of a run); a failure counts
  // as the script's own.
  void DumpNow(const std::string& path) { WriteDump(path); }

  // How many screenshots and dumps could not be written whole; each was
  // reported, and a scripted run that had any must not end as a success.
  int Failures() const { return failures; }
  // The script lines of screenshots and dumps due at frames the run never
  // reached (it ended first): a run that skipped any is no success either.
  std::string LinesNotReached() const;

 private:
  void WriteScreenshot(const std::string& path);
  void WriteDump(const std::string& path);
  void WriteMark();
  void Flush();
  void Failure(const char* what, const std::string& error);

  iObjectRegistry* registry;
  std::vector<csScriptCommand> commands;
  size_t nextInput = 0;
  size_t nextCapture = 0;
  unsigned long currentFrame = 0;
  bool frameZeroDone = false;
  iGraphics2D* canvas = nullptr;
  std::vector<const csScriptCommand*> due;  // captures of the current frame
  std::vector<uint8_t> pixels;
  int pixelsW = 0, pixelsH = 0;
  bool captured = false;
  int failures = 0;
  std::function<void()> presentHook;
};
