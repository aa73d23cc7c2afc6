/*
 * Turns a score into the finished stereo loop. Each event is rendered into the bus of its
 * instrument group; then the kick's timing ducks pad, arpeggio and bass, and the buses are summed
 * into the master at their own levels. Echo and reverb are fed from the ducked buses rather than
 * from the master, so they follow the pumping and do not process each other's output. DC removal
 * comes last, so that it covers the whole sum.
 */
#include "mixer.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"
#include "effects.h"
#include "instruments.h"

namespace music {
namespace {

constexpr uint64_t kNoiseSeedBase = 0x4B454C564F58ull;  // "KELVOX"

// Bus levels into the master.
constexpr double kDrumLevel = 0.9;
constexpr double kBassLevel = 0.6;
constexpr double kPadLevel = 0.85;
constexpr double kArpLevel = 1.0;
constexpr double kLeadLevel = 1.0;

// How much of each bus reaches the reverb.
constexpr double kPadReverbSend = 0.35;
constexpr double kArpReverbSend = 0.4;
constexpr double kLeadReverbSend = 0.35;
constexpr double kSnareReverbSend = 0.3;
constexpr double kReverbReturn = 1.0;

constexpr double kArpEchoLevel = 0.45;
constexpr double kLeadEchoLevel = 0.3;

// The kick pushes pad, arpeggio and bass down for a moment: the pumping that drives the groove.
constexpr double kDuckSeconds = 0.14;
constexpr double kPadDuckDepth = 0.45;
constexpr double kArpDuckDepth = 0.3;
constexpr double kBassDuckDepth = 0.2;

// All buses share the loop length, because ducking and mixing walk them with a common index.
struct Buses {
  explicit Buses(size_t length)
      : drums(length), snareSend(length), bass(length), pad(length), arp(length), lead(length) {}
  LoopBuffer drums;
  LoopBuffer snareSend;  // the snare alone, for its reverb
  LoopBuffer bass;
  LoopBuffer pad;
  LoopBuffer arp;
  LoopBuffer lead;
};

void renderEvent(const NoteEvent& event, uint64_t seed, Buses& buses) {
  // Steps are widened to 64 bits before the multiplication, so long scores do not overflow a
  // narrower type.
  const NoteSpec note = {static_cast<int64_t>(event.step) * kSamplesPerStep,
                         static_cast<int64_t>(event.lengthSteps) * kSamplesPerStep,
                         event.pitch,
                         event.velocity,
                         event.pan,
                         seed};
  switch (event.instrument) {
    case Instrument::Kick:
      return renderKick(buses.drums, note);
    case Instrument::Snare:
      renderSnare(buses.drums, note);
      // The same note and seed produce the same samples again, so the reverb hears exactly the
      // snare that is in the drum bus. This copy feeds only the reverb; kick, hats and cymbals
      // stay out of it.
      return renderSnare(buses.snareSend, note);
    case Instrument::ClosedHat:
      return renderHat(buses.drums, note, false);
    case Instrument::OpenHat:
      return renderHat(buses.drums, note, true);
    case Instrument::Crash:
      return renderCrash(buses.drums, note);
    case Instrument::Swell:
      return renderSwell(buses.drums, note);
    case Instrument::Bass:
      return renderBass(buses.bass, note);
    case Instrument::Pad:
      return renderPad(buses.pad, note);
    case Instrument::Pluck:
      return renderPluck(buses.arp, note);
    case Instrument::Lead:
      return renderLead(buses.lead, note);
  }
}

// 1 everywhere except just after each kick, where it dips and recovers.
std::vector<float> kickDuckCurve(const std::vector<NoteEvent>& score, size_t length) {
  std::vector<float> curve(length, 1.0f);
  const auto duckSamples = static_cast<int64_t>(kDuckSeconds * kSampleRate);
  for (const NoteEvent& e : score) {
    if (e.instrument != Instrument::Kick) continue;
    const int64_t start = static_cast<int64_t>(e.step) * kSamplesPerStep;
    for (int64_t i = 0; i < duckSamples; ++i) {
      const double x = static_cast<double>(i) / duckSamples;
      // A quadratic recovery: for velocity 0.8 the curve starts at 0.2, is back at 0.8 halfway
      // through and reaches 1 at the end.
      const double dip = e.velocity * (1.0 - x) * (1.0 - x);
      // A kick near the loop end carries its dip over to the start, just as its sound wraps.
      const size_t at = static_cast<size_t>((start + i) % static_cast<int64_t>(length));
      // Where dips overlap the deeper one wins; they do not multiply.
      curve[at] = std::min(curve[at], static_cast<float>(1.0 - dip));
    }
  }
  return curve;
}

void duck(LoopBuffer& bus, const std::vector<float>& curve, double depth) {
  for (size_t i = 0; i < bus.length(); ++i) {
    // Depth scales the dip: where the curve is 0.2, a depth of 0.45 gives a gain of 1 - 0.45 * 0.8
    // = 0.64.
    const auto gain = static_cast<float>(1.0 - depth * (1.0 - curve[i]));
    bus.left(i) *= gain;
    bus.right(i) *= gain;
  }
}

// The bus must be at least as long as the master, whose length drives the loop.
void mixInto(LoopBuffer& master, const LoopBuffer& bus, double level) {
  for (size_t i = 0; i < master.length(); ++i) {
    master.left(i) += static_cast<float>(bus.left(i) * level);
    master.right(i) += static_cast<float>(bus.right(i) * level);
  }
}

// Send amounts do not depend on the bus levels: the pad enters at 0.35, not at 0.35 * 0.85.
LoopBuffer reverbSend(const Buses& buses) {
  LoopBuffer send(buses.pad.length());
  mixInto(send, buses.pad, kPadReverbSend);
  mixInto(send, buses.arp, kArpReverbSend);
  mixInto(send, buses.lead, kLeadReverbSend);
  mixInto(send, buses.snareSend, kSnareReverbSend);
  return send;
}

}  // namespace

LoopBuffer renderTrack(const std::vector<NoteEvent>& score) {
  const auto length = static_cast<size_t>(kLoopSamples);
  Buses buses(length);
  uint64_t seed = kNoiseSeedBase;
  // Each event takes the next seed, so inserting or reordering events changes the noise of those
  // that follow.
  for (const NoteEvent& event : score) renderEvent(event, seed++, buses);

  const std::vector<float> curve = kickDuckCurve(score, length);
  duck(buses.pad, curve, kPadDuckDepth);
  duck(buses.arp, curve, kArpDuckDepth);
  duck(buses.bass, curve, kBassDuckDepth);

  LoopBuffer master(length);
  mixInto(master, buses.drums, kDrumLevel);
  mixInto(master, buses.bass, kBassLevel);
  mixInto(master, buses.pad, kPadLevel);
  mixInto(master, buses.arp, kArpLevel);
  mixInto(master, buses.lead, kLeadLevel);

  const int64_t dottedEighth = 3 * kSamplesPerStep;
  // Equal delays with ping-pong: a centred sound of 1.0 returns on the left after 3 steps at 0.45,
  // then on the right after 6 steps at about 0.2, before damping.
  addEcho(buses.arp, master, {dottedEighth, dottedEighth, 0.45, 3000.0, true}, kArpEchoLevel);
  // Unequal delays without crossing: the left repeats every 3 steps and the right every 4, which
  // spreads the lead's echoes apart.
  addEcho(buses.lead, master, {dottedEighth, 4 * kSamplesPerStep, 0.3, 2500.0, false},
          kLeadEchoLevel);
  addReverb(reverbSend(buses), master, kReverbReturn);

  removeDc(master);
  return master;
}

}  // namespace music
