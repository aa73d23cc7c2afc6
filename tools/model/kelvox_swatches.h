// Names of Kelvox's texture swatches, shared by the painter and the body builder.
#pragma once

namespace model::kelvox::swatch {

// paintKelvox adds one swatch to the atlas under each of these names, so a new constant also needs
// an atlas.add call there with a size and a painter.
constexpr const char* kHelmet = "helmet";
constexpr const char* kVisor = "visor";
constexpr const char* kChest = "chest";
// Shares the fabric painter with the pelvis, but in a lighter navy and with 10 ribs instead of 6.
constexpr const char* kSuit = "suit";
constexpr const char* kPelvis = "pelvis";
constexpr const char* kBelt = "belt";
constexpr const char* kPad = "pad";
constexpr const char* kPlate = "plate";
constexpr const char* kAccent = "accent";
constexpr const char* kGauntlet = "gauntlet";
constexpr const char* kGlove = "glove";
constexpr const char* kBoot = "boot";
constexpr const char* kBootShaft = "boot_shaft";
constexpr const char* kBackpack = "backpack";
constexpr const char* kTank = "tank";
constexpr const char* kBlaster = "blaster";
constexpr const char* kMetal = "metal";
// Its colour varies only with t, so the 16 x 16 swatch, the smallest, is enough.
constexpr const char* kGlow = "glow";

}  // namespace model::kelvox::swatch
