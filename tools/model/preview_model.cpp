// preview_model MODEL.cfg OUTPUT_DIR: reads a Cal3D model back the way the game does,
// checks it (size, ground contact, facing, loop seams, what each animation does) and
// renders contact sheets with a software rasteriser: the bind pose from all round,
// and each animation at several times (rows) from front, three-quarter, side, back and
// from behind and above, the way the game's camera sees a character.
// Exits 1 when a check fails.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "loaded_model.h"
#include "model_checks.h"

namespace {

using namespace model;

struct Angle {
  float yaw, pitch;
};
// Front, three-quarter, right side, back, and three-quarter from behind and above.
constexpr Angle kViews[] = {{0, 0}, {35, 0}, {90, 0}, {180, 0}, {145, 28}};
// The bind pose also from in front and above, and from straight above.
constexpr Angle kBindViews[] = {{-35, 30}, {0, 90}};
constexpr int kCellWidth = 220, kCellHeight = 250;
constexpr int kBindCellWidth = 360, kBindCellHeight = 420;
constexpr int kRowsPerAnimation = 6;
constexpr int kCloseUpSize = 400;
constexpr float kCloseUpYaws[] = {-30, 30, 150};
constexpr int kStripFrames = 8;
constexpr int kStripWidth = 200, kStripHeight = 300;

Image renderCell(CalModel& m, const Image& texture, Angle angle, int w, int h, float frameHeight,
                 Vec3 centre, float topLine) {
  Rasterizer raster(w, h);
  View view;
  view.yawDeg = angle.yaw;
  view.pitchDeg = angle.pitch;
  view.pixelsPerUnit = h / frameHeight;
  view.centre = centre;
  raster.drawGroundLines(view, topLine);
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
    const BodyPlan& plan = bodyPlanOf(lm);
    CheckResult result;
    checkModel(lm, plan, result);
    const Vec3 centre{0, plan.centreY, 0};
    auto cell = [&](CalModel& m, Angle angle, int w, int h) {
      return renderCell(m, lm.texture(), angle, w, h, plan.frameHeight, centre, plan.height);
    };

    auto bind = lm.pose(-1, 0);
    std::vector<Image> bindRow;
    for (Angle angle : kViews)
      bindRow.push_back(cell(*bind, angle, kBindCellWidth, kBindCellHeight));
    for (Angle angle : kBindViews) {
      bindRow.push_back(cell(*bind, angle, kBindCellWidth, kBindCellHeight));
    }
    writeSheet(out + base + "_bind.png", {bindRow});

    // Close-ups of the parts with the most detail.
    std::vector<std::vector<Image>> closeRows;
    for (const CloseUp& c : plan.closeUps) {
      closeRows.emplace_back();
      for (float yaw : kCloseUpYaws) {
        closeRows.back().push_back(renderCell(*bind, lm.texture(), {yaw, 0}, kCloseUpSize,
                                              kCloseUpSize, c.frameHeight, c.centre, plan.height));
      }
    }
    writeSheet(out + base + "_closeup.png", closeRows);

    const int idle = lm.animationId("stand");
    for (const std::string& file : lm.config().animations) {
      const std::string name = animationName(file);
      const int id = lm.animationId(name);
      const float duration = lm.core().getCoreAnimation(id)->getDuration();
      std::vector<std::vector<Image>> rows;
      const bool action = plan.isAction(name);
      for (int i = 0; i < kRowsPerAnimation; ++i) {
        const float t = duration * i / (kRowsPerAnimation - (action ? 1 : 0));
        auto posed = action ? lm.pose(id, t, idle) : lm.pose(id, t);
        std::vector<Image> row;
        for (Angle angle : kViews) row.push_back(cell(*posed, angle, kCellWidth, kCellHeight));
        rows.push_back(row);
      }
      writeSheet(out + base + "_" + name + ".png", rows);

      // A film strip of the right side, where the timing of a motion shows best.
      const int stripWidth = std::max(
          kStripWidth, static_cast<int>(plan.length * kStripHeight / plan.frameHeight * 1.2f));
      std::vector<Image> strip;
      for (int i = 0; i < kStripFrames; ++i) {
        const float t = duration * i / (kStripFrames - (action ? 1 : 0));
        auto posed = action ? lm.pose(id, t, idle) : lm.pose(id, t);
        strip.push_back(cell(*posed, {90, 0}, stripWidth, kStripHeight));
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
