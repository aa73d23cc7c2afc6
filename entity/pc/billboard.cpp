/*
 * Draws a 2D box, picture or caption after the 3D view and turns a left click on it into a message
 * to the entity's behaviour. Placement and size are stored as given and resolved by
 * GetScreenRect() at each use, so drawing, hit tests and state dumps agree and follow the canvas
 * size. Text is measured lazily: changing the text or font size marks the measurement stale, and
 * the next GetScreenRect() renews it. Mouse events update the hover and press state, which the
 * next frame's drawing shows.
 */
#include "entity/pc/billboard.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/api/reporter.h"
#include "engine/api/vfs.h"

namespace {

constexpr const char* kMsgId = "cel.pcfactory.billboard";
constexpr const char* kSelectMessage = "pcbillboard_select";
constexpr int kLeftButton = 1;

constexpr const char* kFontName = "*large";  // the bold face: readable over the 3D view
constexpr float kDefaultFontSize = 12.0f;
constexpr float kMaxFontSize = 64.0f;
// Offsets and sizes beyond any screen are mistakes, and would overflow the
// pixel arithmetic.
constexpr long kMaxPixels = 1 << 16;
// Room around the text inside a box that fits it.
constexpr int kPaddingX = 24;
constexpr int kPaddingY = 10;
// The look of a button: a border, rounded corners and a soft shadow.
constexpr int kBorderWidth = 2;
constexpr int kCornerRadius = 7;
constexpr int kShadowOffset = 4;
constexpr int kShadowAlpha = 110;
// Captions without a box get a dark outline-like shadow instead.
constexpr int kTextShadowOffset = 2;
constexpr int kMaxColor = 255;
// A button under the pointer is lit this much toward white, and one held
// down darkened this much toward black.
constexpr float kHoverLight = 0.25f;
constexpr float kPressDark = 0.25f;

bool ReadWholeNumber(const std::string& text, float& out) {
  // strtol() sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
  // good number. The end checks refuse empty text and trailing characters such as "12px".
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno == ERANGE || end == text.c_str() || *end != '\0') return false;
  out = static_cast<float>(v);
  return true;
}

// Left edge (or top) of an extent of `size` placed by `p` on an axis of
// `length` pixels.
int Place(const celPcBillboard::Placement& p, int length, int size) {
  using Mode = celPcBillboard::Placement::Mode;
  // On a 640 pixel axis with size 100, FromEnd 10 gives 530, Centre gives 270 and Percent 25 gives
  // 160 - 50 = 110. A percentage places the middle of the billboard, while pixel values place an
  // edge.
  switch (p.mode) {
    case Mode::FromEnd:
      return length - size - static_cast<int>(p.value);
    case Mode::Centre:
      return (length - size) / 2;
    case Mode::Percent:
      return static_cast<int>(std::lround(length * p.value / 100.0f)) - size / 2;
    case Mode::Pixels:
      break;
  }
  return static_cast<int>(p.value);
}

}  // namespace

celPcBillboard::celPcBillboard(iObjectRegistry* reg, std::shared_ptr<celBillboardImages> shared)
    : celPcCommon(reg),
      canvas(csQueryRegistry<iGraphics2D>(reg)),
      fontSize(kDefaultFontSize),
      images(shared ? std::move(shared) : std::make_shared<celBillboardImages>()) {
  mouseDown = csEventNameRegistry::GetID(reg, csevents::kMouseDown);
  mouseUp = csEventNameRegistry::GetID(reg, csevents::kMouseUp);
  mouseMove = csEventNameRegistry::GetID(reg, csevents::kMouseMove);
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(reg)) {
    q->RegisterListener(this, mouseDown);
    q->RegisterListener(this, mouseUp);
    q->RegisterListener(this, mouseMove);
    listening = true;
  }
  // Billboards start visible, so drawing is registered here without waiting for Show().
  if (pl) {
    pl->CallbackEveryFrame(this, CEL_EVENT_POST);
    drawing = true;
  }
}

// May run more than once, as the destructor calls it too; the flags make sure each registration is
// undone a single time.
void celPcBillboard::Detach() {
  if (listening)
    if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(object_reg)) q->RemoveListener(this);
  listening = false;
  if (drawing && pl) pl->RemoveCallbackEveryFrame(this, CEL_EVENT_POST);
  drawing = false;
  visible = false;
  DropImage();
}

void celPcBillboard::DropImage() {
  image = nullptr;
  // Needs the path that names the picture, so it comes before the clear.
  images->Released(imagePath);
  imagePath.clear();
}

void celPcBillboard::SetText(const char* t) {
  text = t ? t : "";
  // Measuring waits until the rectangle is next needed, so several changes in a row cost one
  // measurement.
  measured = false;
}

// Every failure returns before DropImage(), so the billboard keeps its previous picture. One
// already in the shared store is reused without reading or decoding the file.
bool celPcBillboard::SetImage(const char* vfsPath) {
  if (!vfsPath || !canvas) return false;
  csRef<iTextureHandle> picture = images->Find(vfsPath);
  if (!picture) {
    csRef<iVFS> vfs(csQueryRegistry<iVFS>(object_reg));
    csRef<iImageIO> io(csQueryRegistry<iImageIO>(object_reg));
    if (!vfs || !io) return false;
    csRef<iDataBuffer> file(vfs->ReadFile(vfsPath));
    if (!file) {
      csReport(object_reg, CS_REPORTER_SEVERITY_ERROR, kMsgId, "billboard image '%s': %s", vfsPath,
               vfs->GetLastError());
      return false;
    }
    csRef<iImage> decoded(io->Load(file->GetData(), file->GetSize()));
    if (!decoded) {
      csReport(object_reg, CS_REPORTER_SEVERITY_ERROR, kMsgId, "billboard image '%s': %s", vfsPath,
               io->GetLastError());
      return false;
    }
    picture = canvas->CreateImage(decoded);
    if (!picture) return false;
    images->Add(vfsPath, picture);
  }
  DropImage();  // after finding the new one: the same file stays shared
  image = picture;
  imagePath = vfsPath;
  return true;
}

// Negative values here lie beyond the left or top edge. The "x" and "y" properties differ: there,
// -10 means 10 pixels from the far edge.
void celPcBillboard::SetPosition(int px, int py) {
  x = {Placement::Mode::Pixels, static_cast<float>(px)};
  y = {Placement::Mode::Pixels, static_cast<float>(py)};
}

void celPcBillboard::SetSize(int w, int h) {
  // Zero means fit the content, so negative sizes fall back to that.
  width = std::max(w, 0);
  height = std::max(h, 0);
}

void celPcBillboard::Show() {
  visible = true;
  if (!drawing && pl) {
    pl->CallbackEveryFrame(this, CEL_EVENT_POST);
    drawing = true;
  }
}

void celPcBillboard::Hide() {
  visible = false;
  // Forgets a press in progress, so a release after the billboard is shown again doesn't count as
  // a click.
  hovered = pressed = false;
  if (drawing && pl) pl->RemoveCallbackEveryFrame(this, CEL_EVENT_POST);
  drawing = false;
}

void celPcBillboard::Measure() {
  if (measured) return;
  // Set before the work, so a font that fails to load is not tried again each frame, but only
  // after the text or font size changes.
  measured = true;
  textWidth = textHeight = 0;
  if (!font && canvas && canvas->GetFontServer())
    font = canvas->GetFontServer()->LoadFont(kFontName, fontSize);
  if (font && !text.empty()) font->GetDimensions(text.c_str(), textWidth, textHeight);
}

csRect celPcBillboard::GetScreenRect() {
  Measure();
  int w = width, h = height;
  // Each axis is settled by itself: an explicit size wins, then the image, then the text with
  // padding. Text 80 by 16 pixels gives a box of 80 + 48 = 128 by 16 + 20 = 36.
  if (w == 0) w = image ? image->GetWidth() : (text.empty() ? 0 : textWidth + 2 * kPaddingX);
  if (h == 0) h = image ? image->GetHeight() : (text.empty() ? 0 : textHeight + 2 * kPaddingY);
  int canvasW = canvas ? canvas->GetWidth() : 0;
  int canvasH = canvas ? canvas->GetHeight() : 0;
  csRect r;
  r.xmin = Place(x, canvasW, w);
  r.ymin = Place(y, canvasH, h);
  r.xmax = r.xmin + w;
  r.ymax = r.ymin + h;
  return r;
}

// Gives -1 for an unset colour. The canvas is used unchecked, so callers must have tested it, as
// TickEveryFrame() does.
int celPcBillboard::ToColor(const Rgb& c, int alpha) {
  return c.IsSet() ? canvas->FindRGB(c.r, c.g, c.b, alpha) : -1;
}

// A box with rounded corners: full-width rows in the middle, and in the top
// and bottom `radius` rows each row pulled in by the circle's inset there.
void celPcBillboard::DrawBox(const csRect& r, int color, int inset, int radius) {
  int x0 = r.xmin + inset, y0 = r.ymin + inset;
  int w = r.xmax - r.xmin - 2 * inset, h = r.ymax - r.ymin - 2 * inset;
  if (w <= 0 || h <= 0) return;
  // At most half of each side, so the rounded top and bottom rows can't overlap in a small box.
  radius = std::max(0, std::min({radius, w / 2, h / 2}));
  canvas->DrawBox(x0, y0 + radius, w, h - 2 * radius, color);
  for (int row = 0; row < radius; ++row) {
    // Measured from the middle of the pixel row to the circle's centre. With radius 7, row 0 has
    // dy 6.5 and a half-width of 2.6, rounded to 3, so it is pulled in by 4; row 6 is pulled in by
    // 0.
    float dy = static_cast<float>(radius) - row - 0.5f;
    int pull = radius - static_cast<int>(std::lround(std::sqrt(radius * radius - dy * dy)));
    canvas->DrawBox(x0 + pull, y0 + row, w - 2 * pull, 1, color);
    canvas->DrawBox(x0 + pull, y0 + h - 1 - row, w - 2 * pull, 1, color);
  }
}

void celPcBillboard::TickEveryFrame() {
  if (!visible || !canvas) return;
  // Also measures the text and loads the font, which the drawing below relies on. Painting goes
  // from back to front: shadow, border, face, image, text.
  csRect r = GetScreenRect();
  if (backgroundColor.IsSet()) {
    csRect shadow{r.xmin + kShadowOffset, r.ymin + kShadowOffset, r.xmax + kShadowOffset,
                  r.ymax + kShadowOffset};
    DrawBox(shadow, canvas->FindRGB(0, 0, 0, kShadowAlpha), 0, kCornerRadius);
    Rgb face = backgroundColor;
    if (hovered) {
      // Moves a channel part of the way to `end`: 100 becomes 138 when hovered (100 + 155 * 0.25,
      // cut to a whole number) and 75 when pressed.
      auto toward = [](int c, int end, float t) { return static_cast<int>(c + (end - c) * t); };
      // Considered only while hovered, so dragging off a held button shows its plain face,
      // matching a release there that does nothing.
      bool down = pressed;
      int end = down ? 0 : kMaxColor;
      float t = down ? kPressDark : kHoverLight;
      face = {toward(face.r, end, t), toward(face.g, end, t), toward(face.b, end, t)};
    }
    if (borderColor.IsSet()) {
      DrawBox(r, ToColor(borderColor), 0, kCornerRadius);
      // The face covers all but the outer 2 pixels, which remain as the border. Its radius shrinks
      // by the same amount, 7 to 5, to keep the corner curves parallel.
      DrawBox(r, ToColor(face), kBorderWidth, kCornerRadius - kBorderWidth);
    } else {
      DrawBox(r, ToColor(face), 0, kCornerRadius);
    }
  }
  if (image) canvas->DrawImage(image, r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin);
  if (font && !text.empty() && textColor.IsSet()) {
    // Centred from the measured size; text wider than the box sticks out evenly on both sides.
    int tx = r.xmin + (r.xmax - r.xmin - textWidth) / 2;
    int ty = r.ymin + (r.ymax - r.ymin - textHeight) / 2;
    if (!backgroundColor.IsSet() && !image)
      canvas->Write(font, tx + kTextShadowOffset, ty + kTextShadowOffset,
                    canvas->FindRGB(0, 0, 0, kShadowAlpha), -1, text.c_str());
    canvas->Write(font, tx, ty, ToColor(textColor), -1, text.c_str());
  }
}

bool celPcBillboard::Contains(int px, int py) {
  csRect r = GetScreenRect();
  // The right and bottom edges are excluded, so billboards that touch don't both claim the pixel
  // between them, and an empty one contains nothing.
  return px >= r.xmin && px < r.xmax && py >= r.ymin && py < r.ymax;
}

bool celPcBillboard::HandleEvent(iEvent& ev) {
  if (!visible || !clickable || !entity) {
    // A billboard that can't be clicked drops its state, so an earlier press can't complete once
    // it becomes clickable again.
    hovered = pressed = false;
    return false;
  }
  // Handled before the button test below, since movement must count whichever button the event
  // carries.
  if (ev.Name == mouseMove) {
    hovered = Contains(ev.mouseX, ev.mouseY);
    return false;  // every billboard follows the pointer
  }
  if (ev.mouseButton != kLeftButton) return false;
  bool inside = Contains(ev.mouseX, ev.mouseY);
  if (ev.Name == mouseDown) {
    hovered = inside;
    pressed = inside;
    return inside;  // a press lands on one billboard only
  }
  if (ev.Name != mouseUp) return false;
  // A click needs both press and release on this billboard; sliding off before letting go cancels
  // it.
  bool act = pressed && inside;
  // State is settled before the message goes out, because the behaviour may hide or change this
  // billboard.
  pressed = false;
  hovered = inside;
  if (!act) return false;
  // The behaviour may remove our entity, and with it this property class.
  csRef<iCelPropertyClass> keepAlive(this);
  SendToBehaviour(kSelectMessage);
  return true;
}

// Writes the resolved pixel rectangle, not the stored placement, so the numbers depend on the
// current canvas size.
void celPcBillboard::DumpState(nlohmann::json& out) {
  csRect r = GetScreenRect();
  out["billboard"] = {{"text", text},
                      {"x", r.xmin},
                      {"y", r.ymin},
                      {"width", r.xmax - r.xmin},
                      {"height", r.ymax - r.ymin},
                      {"visible", visible},
                      {"clickable", clickable}};
}

// Accepts a whole number, as a long or as text, "center" or "centre", or a percentage from 0 to
// 100. -10 becomes 10 pixels from the far edge, while 0 counts from the near one. `out` is left
// alone on failure.
bool celPcBillboard::ReadPlacement(const celData& value, Placement& out) {
  using Mode = Placement::Mode;
  if (value.type == CEL_DATA_LONG) {
    // The range test comes before labs(), which would overflow on the lowest long.
    if (value.longValue < -kMaxPixels || value.longValue > kMaxPixels) return false;
    out = {value.longValue < 0 ? Mode::FromEnd : Mode::Pixels,
           static_cast<float>(std::labs(value.longValue))};
    return true;
  }
  if (value.type != CEL_DATA_STRING) return false;
  const std::string& s = value.stringValue;
  if (s == "center" || s == "centre") {
    out = {Mode::Centre, 0};
    return true;
  }
  float number = 0;
  if (!s.empty() && s.back() == '%') {
    if (!ReadWholeNumber(s.substr(0, s.size() - 1), number) || number < 0 || number > 100)
      return false;
    out = {Mode::Percent, number};
    return true;
  }
  if (!ReadWholeNumber(s, number) || std::fabs(number) > kMaxPixels) return false;
  out = {number < 0 ? Mode::FromEnd : Mode::Pixels, std::fabs(number)};
  return true;
}

bool celPcBillboard::ReadColor(const celData& value, Rgb& out) {
  if (value.type != CEL_DATA_STRING) return false;
  if (value.stringValue == "none") {
    out = Rgb();
    return true;
  }
  int r = 0, g = 0, b = 0, used = 0;
  // %n stores how many characters were read and doesn't add to the returned count. "255,128,0"
  // uses all 9 of its characters, while "1,2,3x" leaves one over and is refused.
  if (std::sscanf(value.stringValue.c_str(), "%d,%d,%d%n", &r, &g, &b, &used) != 3 ||
      static_cast<size_t>(used) != value.stringValue.size())
    return false;
  for (int c : {r, g, b})
    if (c < 0 || c > kMaxColor) return false;
  out = {r, g, b};
  return true;
}

// Returns false for an unknown name, a wrong type or a value out of range, and the old setting
// then stays.
bool celPcBillboard::SetPropertyValue(const char* name, const celData& value) {
  const std::string key = name ? name : "";
  bool isString = value.type == CEL_DATA_STRING;
  if (key == "text" && isString) {
    SetText(value.stringValue.c_str());
    return true;
  }
  if (key == "image" && isString) return SetImage(value.stringValue.c_str());
  if (key == "x") return ReadPlacement(value, x);
  if (key == "y") return ReadPlacement(value, y);
  if ((key == "width" || key == "height") && value.type == CEL_DATA_LONG && value.longValue >= 0 &&
      value.longValue <= kMaxPixels) {
    (key == "width" ? width : height) = static_cast<int>(value.longValue);
    return true;
  }
  if (key == "textcolor") return ReadColor(value, textColor);
  if (key == "bgcolor") return ReadColor(value, backgroundColor);
  if (key == "bordercolor") return ReadColor(value, borderColor);
  if (key == "fontsize" && (value.type == CEL_DATA_LONG || value.type == CEL_DATA_FLOAT)) {
    float size =
        value.type == CEL_DATA_LONG ? static_cast<float>(value.longValue) : value.floatValue;
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(size > 0 && size <= kMaxFontSize)) return false;
    fontSize = size;
    // Measure() loads a font only when there is none, so dropping this one makes it load the new
    // size.
    font = nullptr;
    measured = false;
    return true;
  }
  // The remaining properties are booleans; names matched above with the wrong value type also end
  // up here and fail.
  if (value.type != CEL_DATA_BOOL) return false;
  if (key == "clickable") {
    SetClickable(value.boolValue);
    return true;
  }
  if (key == "visible") {
    value.boolValue ? Show() : Hide();
    return true;
  }
  return false;
}
