// preview_model MODEL.cfg OUTPUT_DIR: reads a Cal3D model back the way the game does,
// checks it (size, ground contact, facing, loop seams, what each animation does) and
// renders contact sheets with a software rasteriser: the bind pose from four sides,
// and each animation at several times (rows) from front, three-quarter, side and back.
// Exits 1 when a check fails.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "loaded_model.h"
#include "model_checks.h"

namespace {

using namespace model;

constexpr float kViewYaws[] = {0, 35, 90, 180};  // front, three-quarter, right side, back
constexpr int kCellWidth = 220, kCellHeight = 250;
constexpr int kBindCellWidth = 360, kBindCellHeight = 420;
constexpr int kRowsPerAnimation = 6;
constexpr float kFrameHeight = 1.35f;  // units of model height shown in a cell
constexpr int kCloseUpSize = 400;
constexpr int kStripFrames = 8;
constexpr int kStripWidth = 200, kStripHeight = 300;

Image renderCell(CalModel& m, const Image& texture, float yaw, int w, int h,
                 float frameHeight = kFrameHeight, float centreY = 0.62f) {
  Rasterizer raster(w, h);
  View view;
  view.yawDeg = yaw;
  view.pixelsPerUnit = h / frameHeight;
  view.centre = {0, centreY, 0};
  raster.drawGroundLines(view, 1.2f);
  for (const Triangle& t : LoadedModel::skinnedTriangles(m)) raster.draw(t, view, texture);
  return raster.image();
}

bool writeSheet(const std::string& path, const std::vector<std::vector<Image>>& rows) {
  const int cw = rows[0][0].width, ch = rows[0][0].height;
  Image sheet(cw * static_cast<int>(rows[0].size()), ch * static_cast<int>(rows.size()), 30, 30,
              34);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      sheet.blit(rows[r][c], static_cast<int>(c) * cw, static_cast<int>(r) * ch);
    }
  }
  return sheet.savePng(path);
}

bool isAction(const std::string& name) { return name == "shoot" || name == "jump"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODEL.cfg OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string cfg = argv[1], out = std::string(argv[2]) + "/";
  const std::string base = animationName(cfg);
  try {
    LoadedModel lm(cfg);
    std::printf("%s\n", cfg.c_str());
    CheckResult result;
    checkModel(lm, result);
    checkBiped(lm, result);

    auto bind = lm.pose(-1, 0);
    std::vector<Image> bindRow;
    for (float yaw : kViewYaws) {
      bindRow.push_back(renderCell(*bind, lm.texture(), yaw, kBindCellWidth, kBindCellHeight));
    }
    writeSheet(out + base + "_bind.png", {bindRow});

    // Close-ups of the upper body and the legs, to judge the details.
    std::vector<std::vector<Image>> closeRows(2);
    for (float yaw : {-30.0f, 30.0f, 150.0f}) {
      closeRows[0].push_back(
          renderCell(*bind, lm.texture(), yaw, kCloseUpSize, kCloseUpSize, 0.6f, 0.92f));
      closeRows[1].push_back(
          renderCell(*bind, lm.texture(), yaw, kCloseUpSize, kCloseUpSize, 0.6f, 0.3f));
    }
    writeSheet(out + base + "_closeup.png", closeRows);

    const int idle = lm.animationId("stand");
    for (const std::string& file : lm.config().animations) {
      const std::string name = animationName(file);
      const int id = lm.animationId(name);
      const float duration = lm.core().getCoreAnimation(id)->getDuration();
      std::vector<std::vector<Image>> rows;
      for (int i = 0; i < kRowsPerAnimation; ++i) {
        const float t = duration * i / (kRowsPerAnimation - (isAction(name) ? 1 : 0));
        auto posed = isAction(name) ? lm.pose(id, t, idle) : lm.pose(id, t);
        std::vector<Image> row;
        for (float yaw : kViewYaws) {
          row.push_back(renderCell(*posed, lm.texture(), yaw, kCellWidth, kCellHeight));
        }
        rows.push_back(row);
      }
      writeSheet(out + base + "_" + name + ".png", rows);

      // A film strip of the right side, where the timing of a motion shows best.
      std::vector<Image> strip;
      for (int i = 0; i < kStripFrames; ++i) {
        const float t = duration * i / (kStripFrames - (isAction(name) ? 1 : 0));
        auto posed = isAction(name) ? lm.pose(id, t, idle) : lm.pose(id, t);
        strip.push_back(renderCell(*posed, lm.texture(), 90, kStripWidth, kStripHeight));
      }
      writeSheet(out + base + "_" + name + "_side.png", {strip});
    }
    std::printf("%d checks passed, %d failed\n", result.passed, result.failed);
    return result.failed == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "preview_model: %s\n", e.what());
    return 1;
  }
}
