// Names of the ant's texture swatches, shared by the painter and the body builder.
#pragma once

namespace model::ant::swatch {

constexpr const char* kGaster = "gaster";
constexpr const char* kThorax = "thorax";
constexpr const char* kHead = "head";
constexpr const char* kEye = "eye";
constexpr const char* kMandible = "mandible";
constexpr const char* kAntenna = "antenna";
constexpr const char* kFemur = "femur";
constexpr const char* kTibia = "tibia";
constexpr const char* kJoint = "joint";  // neck, waist and tarsi
constexpr const char* kAcid = "acid";    // the glowing tip of the abdomen

}  // namespace model::ant::swatch
