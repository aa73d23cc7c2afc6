/*
 * Turns the XML text of a particle file into checked csParticleDef records. Run parses the
 * document and hands each <system> to System, which reads the attributes and passes child elements
 * on to Emitter, Particle, Motion, SizeKey and ColorKey. Their numbers go through Numbers to
 * ParseList, and absent attributes keep the defaults already in the def. Out-of-range values are
 * clamped with a warning, while an error inside a system drops that system and leaves the others
 * standing. Messages are collected with their line for the caller to report.
 */
#include "engine/scene/particle_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <unordered_set>

#include "engine/api/map_values.h"
#include "engine/api/reporter.h"
#include "engine/api/xml_source.h"
#include "engine/scene/render_mesh.h"

namespace {

// What a small game needs and a frame can afford; beyond these a value is
// clamped with a warning.
constexpr float kMaxParticles = 4096;
constexpr float kMaxRate = 10000;     // a second
// Above zero because csParticleMesh::Build divides a particle's age by its life.
constexpr float kMinLife = 0.01f;     // seconds
constexpr float kMaxLife = 60;        // seconds
constexpr float kMaxDuration = 3600;  // seconds
constexpr float kMaxSpeed = 1000;     // units a second
constexpr float kMaxExtent = 1000;    // emitter radius and box size
constexpr float kMaxGravity = 1000;   // units a second squared, each axis
constexpr float kMaxDrag = 100;       // a second
constexpr float kMaxSpread = 180;     // degrees
constexpr float kMaxSpin = 3600;      // degrees a second
constexpr float kMaxSize = 100;       // units
constexpr float kMaxColour = 1;
constexpr float kMinDirection = 1e-6f;  // shorter is no direction
// The width of a particle whose system gives no <size> key.
constexpr float kDefaultSize = 0.2f;
constexpr size_t kMessageSize = 512;

using csMapValues::ParseFloat;

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

// Up to `most` numbers separated by blanks or commas; false with `why` set
// for anything else (NaN and inf are not numbers here).
bool ParseList(const char* text, float* out, int least, int most, int& count, std::string& why) {
  count = 0;
  std::string piece;
  auto flush = [&]() {
    // Runs of separators leave empty pieces, which are skipped: '1, 2' is two numbers.
    if (piece.empty()) return true;
    // Tested before parsing, since out[count] would lie past the end of the caller's array.
    if (count == most) {
      why = "'" + std::string(text) + "' has more than " + std::to_string(most) + " numbers";
      return false;
    }
    if (!ParseFloat(piece.c_str(), out[count], why)) return false;
    ++count;
    piece.clear();
    return true;
  };
  for (const char* p = text; *p; ++p) {
    if (IsSeparator(*p)) {
      if (!flush()) return false;
    } else {
      piece += *p;
    }
  }
  // The last number may have no separator behind it and is then still waiting in `piece`.
  if (!flush()) return false;
  if (count < least) {
    why = "'" + std::string(text) + "' should be " +
          (least == most ? std::to_string(least)
                         : std::to_string(least) + " to " + std::to_string(most)) +
          " numbers";
    return false;
  }
  return true;
}

// '/fx/fire.xml' gives '/fx/'; a path without a slash gives the root '/'.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "/" : path.substr(0, slash + 1);
}

// One run of the reader over one file.
class ParticleRead {
 public:
  ParticleRead(std::string_view text, const std::string& path,
               std::vector<csParticleMessage>& messages)
      : source(path, std::string(text)), dir(DirectoryOf(path)), messages(messages) {}

  // Returns false only for malformed XML, a wrong root element or a file without one usable
  // system. A bad system adds its error, but the file still loads if another is good.
  bool Run(std::vector<csParticleDef>& defs) {
    defs.clear();
    pugi::xml_document doc;
    const std::string& text = source.GetText();
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed)
      return Say(CS_REPORTER_SEVERITY_ERROR, source.LineAt(parsed.offset), "malformed XML: %s",
                 parsed.description());
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "particles") != 0)
      return Say(CS_REPORTER_SEVERITY_ERROR, source.LineOf(root),
                 "not a particle file: the root element is <%s>, not <particles>", root.name());
    std::unordered_set<std::string> names;
    for (pugi::xml_node child : root.children()) {
      if (child.type() != pugi::node_element) continue;
      if (std::strcmp(child.name(), "system") != 0) {
        Warn(child, "unknown element <%s> in <particles> is ignored", child.name());
        continue;
      }
      csParticleDef def;
      // System has already added its error. The name has not entered `names`, so a later system
      // with the same name can still be accepted.
      if (!System(child, def)) continue;
      // A set, not a search of what came before: a file of many systems
      // reads in time linear in its size.
      if (!names.insert(def.name).second) {
        Warn(child, "a second system '%s' is ignored", def.name.c_str());
        continue;
      }
      defs.push_back(std::move(def));
    }
    if (defs.empty())
      return Say(CS_REPORTER_SEVERITY_ERROR, source.LineOf(root),
                 "defines no usable particle system");
    return true;
  }

 private:
  // ---- Messages --------------------------------------------------------------

  // Adds a message; false, so that errors can be returned.
  bool Say(int severity, int line, const char* fmt, ...) {
    char what[kMessageSize];
    va_list args;
    va_start(args, fmt);
    // Cuts a longer message to 511 characters and still terminates it.
    std::vsnprintf(what, sizeof what, fmt, args);
    va_end(args);
    messages.push_back({severity, source.Message(line, what)});
    return false;
  }
  // The arguments end up in C varargs, so they must be plain values: strings go in as c_str(), and
  // floats are promoted to the double that %g expects.
  template <class... Args>
  bool Error(const pugi::xml_node& node, const char* fmt, Args... args) {
    return Say(CS_REPORTER_SEVERITY_ERROR, source.LineOf(node), fmt, args...);
  }
  template <class... Args>
  void Warn(const pugi::xml_node& node, const char* fmt, Args... args) {
    Say(CS_REPORTER_SEVERITY_WARNING, source.LineOf(node), fmt, args...);
  }

  // ---- Values ------------------------------------------------------------------

  // Keeps `v` within [lo, hi], warning when it was not.
  void Clamp(const pugi::xml_node& node, const char* attr, float& v, float lo, float hi) {
    if (v >= lo && v <= hi) return;
    float kept = std::clamp(v, lo, hi);
    // Must come before `v` is overwritten, as the message shows both numbers: a speed of 1500 is
    // reported and 1000 is used.
    Warn(node, "<%s> %s=%g is out of range (%g to %g); %g is used", node.name(), attr, v, lo, hi,
         kept);
    v = kept;
  }

  // Numbers of an attribute, when it is there. False after an error.
  bool Numbers(const pugi::xml_node& node, const char* attr, float* out, int least, int most,
               int& count) {
    count = 0;
    pugi::xml_attribute a = node.attribute(attr);
    // Absent is not an error: `count` stays 0 and `out` is untouched, which is how callers keep
    // their defaults.
    if (!a) return true;
    std::string why;
    if (!ParseList(a.value(), out, least, most, count, why))
      return Error(node, "<%s> %s: %s", node.name(), attr, why.c_str());
    return true;
  }
  bool Number(const pugi::xml_node& node, const char* attr, float& out, float lo, float hi) {
    int count = 0;
    if (!Numbers(node, attr, &out, 1, 1, count)) return false;
    // Only a value from the file is clamped; a default passes through without a warning.
    if (count) Clamp(node, attr, out, lo, hi);
    return true;
  }
  // A whole count, clamped into [lo, hi].
  bool Count(const pugi::xml_node& node, const char* attr, uint32_t& out, float lo, float hi) {
    float v = static_cast<float>(out);
    if (!Number(node, attr, v, lo, hi)) return false;
    // Halves round away from zero, so 2.5 becomes 3. The limits passed in are whole and not
    // negative, so rounding a clamped value cannot leave the range or go below zero.
    out = static_cast<uint32_t>(std::lround(v));
    return true;
  }
  // "a" or "min max"; a reversed pair is put right with a warning.
  bool Range(const pugi::xml_node& node, const char* attr, float& lo, float& hi, float least,
             float most) {
    float v[2];
    int count = 0;
    if (!Numbers(node, attr, v, 1, 2, count)) return false;
    if (count == 0) return true;
    // A single number stands for both ends: '2' means 2 to 2.
    if (count == 1) v[1] = v[0];
    Clamp(node, attr, v[0], least, most);
    Clamp(node, attr, v[1], least, most);
    // Compared after clamping: a life of '90 70' has become 60 and 60 and needs no swap, while '5
    // 2' becomes 2 and 5.
    if (v[0] > v[1]) {
      Warn(node, "<%s> %s: the smaller value comes first; swapped", node.name(), attr);
      std::swap(v[0], v[1]);
    }
    lo = v[0];
    hi = v[1];
    return true;
  }
  bool Vector(const pugi::xml_node& node, const char* attr, csVector3& out, float limit) {
    float v[3];
    int count = 0;
    if (!Numbers(node, attr, v, 3, 3, count)) return false;
    if (count == 0) return true;
    // Limits each axis by itself, not the length: with a limit of 1000, '0 -1500 0' becomes '0
    // -1000 0'.
    for (float& c : v) Clamp(node, attr, c, -limit, limit);
    out = csVector3(v[0], v[1], v[2]);
    return true;
  }

  // ---- Elements ----------------------------------------------------------------

  bool System(const pugi::xml_node& node, csParticleDef& def) {
    def.line = source.LineOf(node);
    pugi::xml_attribute name = node.attribute("name");
    if (!name || !*name.value()) return Error(node, "<system> needs a name");
    def.name = name.value();
    if (!Count(node, "max", def.maxParticles, 1, kMaxParticles)) return false;
    if (pugi::xml_attribute texture = node.attribute("texture")) {
      std::string why;
      // Resolves against the particle file's own directory. Whether the texture can be read shows
      // only later, when csLoadParticleFile fetches it.
      if (!csMapValues::ResolveFile(dir, texture.value(), def.texture, why))
        return Error(node, "<system> texture: %s", why.c_str());
    }
    if (pugi::xml_attribute blend = node.attribute("blend")) {
      if (std::strcmp(blend.value(), "additive") == 0)
        def.blend = csBlendMode::Additive;
      else if (std::strcmp(blend.value(), "alpha") == 0)
        def.blend = csBlendMode::Alpha;
      else
        return Error(node, "<system> blend='%s' is neither 'additive' nor 'alpha'", blend.value());
    }
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::string kind = child.name();
      bool ok = true;
      if (kind == "emitter")
        ok = Emitter(child, def);
      else if (kind == "particle")
        ok = Particle(child, def);
      else if (kind == "motion")
        ok = Motion(child, def);
      else if (kind == "size")
        ok = SizeKey(child, def);
      else if (kind == "color")
        ok = ColorKey(child, def);
      else
        Warn(child, "unknown element <%s> in <system> is ignored", child.name());
      if (!ok) return false;
    }
    // A single key makes a constant curve, since curves are flat past their ends. With this, both
    // curves of an accepted def have at least one key.
    if (def.size.count == 0) def.size.keys[def.size.count++] = {0, kDefaultSize};
    if (def.color.count == 0) def.color.keys[def.color.count++] = {0, csColor4(1, 1, 1, 1)};
    // Only here are both numbers final, as `burst` comes from a child element. With max 50 and
    // burst 80, 50 is kept.
    if (def.burst > def.maxParticles) {
      Warn(node, "a burst of %u is more than the %u particles allowed; %u are used", def.burst,
           def.maxParticles, def.maxParticles);
      def.burst = def.maxParticles;
    }
    if (def.burst == 0 && def.rate <= 0) Warn(node, "system '%s' emits nothing", def.name.c_str());
    return true;
  }

  bool Emitter(const pugi::xml_node& node, csParticleDef& def) {
    if (pugi::xml_attribute shape = node.attribute("shape")) {
      const std::string s = shape.value();
      if (s == "point")
        def.shape = csEmitterShape::Point;
      else if (s == "sphere")
        def.shape = csEmitterShape::Sphere;
      else if (s == "box")
        def.shape = csEmitterShape::Box;
      else
        return Error(node, "<emitter> shape='%s' is not point, sphere or box", s.c_str());
    }
    // Radius and size are read whatever the shape is, so a radius given for a box is checked and
    // stored without a warning.
    if (!Number(node, "radius", def.radius, 0, kMaxExtent)) return false;
    if (!Vector(node, "size", def.boxSize, kMaxExtent)) return false;
    // Vector lets negative numbers through because gravity and directions need them. Here '-2 1 1'
    // becomes '2 1 1'; all axes are put right at once, so one warning is enough and the loop ends.
    for (int axis = 0; axis < 3; ++axis)
      if (def.boxSize[axis] < 0) {
        Warn(node, "<emitter> size cannot be negative; its size is used");
        def.boxSize =
            csVector3(std::fabs(def.boxSize.x), std::fabs(def.boxSize.y), std::fabs(def.boxSize.z));
        break;
      }
    if (!Count(node, "burst", def.burst, 0, kMaxParticles)) return false;
    if (!Number(node, "rate", def.rate, 0, kMaxRate)) return false;
    return Number(node, "duration", def.duration, 0, kMaxDuration);
  }

  bool Particle(const pugi::xml_node& node, csParticleDef& def) {
    if (!Range(node, "life", def.lifeMin, def.lifeMax, kMinLife, kMaxLife)) return false;
    if (!Range(node, "speed", def.speedMin, def.speedMax, 0, kMaxSpeed)) return false;
    if (!Range(node, "spin", def.spinMin, def.spinMax, -kMaxSpin, kMaxSpin)) return false;
    if (!Number(node, "spread", def.spread, 0, kMaxSpread)) return false;
    if (!Number(node, "sizevariation", def.sizeVariation, 0, 1)) return false;
    // Starts from the default, which has unit length, so an absent attribute comes through the
    // normalising below unchanged.
    csVector3 dir = def.direction;
    if (!Vector(node, "direction", dir, kMaxExtent)) return false;
    float len = dir.Norm();
    if (len < kMinDirection) {
      Warn(node, "<particle> direction has no length; straight up is used");
      dir = csVector3(0, 1, 0);
      len = 1;
    }
    // '0 3 4' has length 5 and becomes (0, 0.6, 0.8).
    def.direction = dir / len;
    return true;
  }

  bool Motion(const pugi::xml_node& node, csParticleDef& def) {
    if (!Vector(node, "gravity", def.gravity, kMaxGravity)) return false;
    return Number(node, "drag", def.drag, 0, kMaxDrag);
  }

  // The key's time: required, within 0..1, after the curve's last key.
  template <class Curve>
  bool KeyTime(const pugi::xml_node& node, const Curve& curve, float& at) {
    // Number accepts a missing attribute, so a required one has to be tested for separately.
    if (!node.attribute("at")) return Error(node, "<%s> needs 'at', 0 to 1", node.name());
    if (!Number(node, "at", at, 0, 1)) return false;
    // Only an earlier time is refused; two keys at the same time pass. A time above 1 has already
    // been clamped to 1.
    if (curve.count > 0 && at < curve.keys[curve.count - 1].at)
      return Error(node, "<%s> at=%g comes before the key above it", node.name(), at);
    return true;
  }
  template <class Curve>
  bool HasRoom(const pugi::xml_node& node, const Curve& curve) {
    // A full curve is not an error: the key is dropped and the system kept. Callers ask only after
    // checking the key, so a malformed ninth key still fails the system.
    if (curve.count < Curve::kMaxKeys) return true;
    Warn(node, "more than %zu <%s> keys; this one is ignored", Curve::kMaxKeys, node.name());
    return false;
  }

  bool SizeKey(const pugi::xml_node& node, csParticleDef& def) {
    float at = 0, size = 0;
    if (!KeyTime(node, def.size, at)) return false;
    if (!node.attribute("value")) return Error(node, "<size> needs a value");
    if (!Number(node, "value", size, 0, kMaxSize)) return false;
    if (HasRoom(node, def.size)) def.size.keys[def.size.count++] = {at, size};
    return true;
  }

  bool ColorKey(const pugi::xml_node& node, csParticleDef& def) {
    float at = 0;
    if (!KeyTime(node, def.color, at)) return false;
    // Alpha stays 1 when only three numbers are given: '1 0.5 0' becomes (1, 0.5, 0, 1).
    float c[4] = {1, 1, 1, 1};
    int count = 0;
    if (!node.attribute("value")) return Error(node, "<color> needs a value, 'r g b' or 'r g b a'");
    if (!Numbers(node, "value", c, 3, 4, count)) return false;
    for (float& v : c) Clamp(node, "value", v, 0, kMaxColour);
    if (HasRoom(node, def.color))
      def.color.keys[def.color.count++] = {at, {c[0], c[1], c[2], c[3]}};
    return true;
  }

  csXmlSource source;
  std::string dir;
  std::vector<csParticleMessage>& messages;
};

}  // namespace

// Empties `defs` first but only appends to `messages`, which may hold errors about dropped systems
// even when the result is true.
bool csReadParticleFile(std::string_view text, const std::string& path,
                        std::vector<csParticleDef>& defs,
                        std::vector<csParticleMessage>& messages) {
  return ParticleRead(text, path, messages).Run(defs);
}
