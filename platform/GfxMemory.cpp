// The windowless back end: the back buffer is an array of 32-bit pixels and batches are drawn by
// a small rasteriser that follows the old device's conventions: pixel centres on whole
// coordinates, the top-left fill rule, clockwise front faces in screen space, perspective-correct
// texture coordinates and colours, point or bilinear sampling with wrap, mirror, clamp and border
// addressing, the stage-0 texture-times-colour combiner, the alpha test and alpha blending.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/GfxBackend.h"

namespace plat::gfx::detail {

namespace {

class MemoryBackend;

// A texture's texels as 0xAARRGGBB, rows from the top. Draws waiting to be rasterised hold the
// texels they were drawn with, so a texture may change (or go) without rasterising them first.
struct Texels {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> argb;
};

class MemoryTextureStore : public TextureStore {
 public:
  explicit MemoryTextureStore(const Texture& t) : texels_(std::make_shared<Texels>()) {
    texels_->width = t.width();
    texels_->height = t.height();
    texels_->argb.assign(static_cast<size_t>(t.width()) * t.height(), 0);
  }
  void upload(const Texture& t, const Rect& r) override {
    // A waiting draw keeps the texels it was given.
    if (texels_.use_count() > 1) texels_ = std::make_shared<Texels>(*texels_);
    std::vector<uint32_t>& argb = texels_->argb;
    PixelFormat pf = pixelFormatOf(t.format());
    const PixelCodec codec(pf);
    size_t bytes = pf.bitCount / 8;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      const uint8_t* row = t.pixels() + static_cast<size_t>(y) * t.pitch();
      uint32_t* out = &argb[static_cast<size_t>(y) * t.width()];
      if (t.format() == kFormatA8R8G8B8) {
        std::memcpy(out + r.left, row + r.left * 4, static_cast<size_t>(r.width()) * 4);
        continue;
      }
      for (int32_t x = r.left; x < r.right; ++x) {
        uint32_t raw = 0;
        std::memcpy(&raw, row + x * bytes, bytes);
        out[x] = codec.toArgb(raw);
      }
    }
  }
  std::shared_ptr<const Texels> texels() const { return texels_; }

 private:
  std::shared_ptr<Texels> texels_;
};

// A vertex on its way to the screen: clip-space position, then the attributes to interpolate.
struct ClipVertex {
  float x, y, z, w;
  float u, v, r, g, b, a;
};

ClipVertex lerp(const ClipVertex& p, const ClipVertex& q, float t) {
  auto l = [t](float a, float b) { return a + (b - a) * t; };
  return {l(p.x, q.x), l(p.y, q.y), l(p.z, q.z), l(p.w, q.w), l(p.u, q.u),
          l(p.v, q.v), l(p.r, q.r), l(p.g, q.g), l(p.b, q.b), l(p.a, q.a)};
}

// Generous guard band: geometry is clipped here, pixels to the viewport.
constexpr float kGuard = 4.0f;

// Signed distance to each clip plane: inside when >= 0.
float planeDistance(const ClipVertex& v, int plane) {
  switch (plane) {
    case 0:
      return v.z;  // near: z >= 0
    case 1:
      return v.w - v.z;  // far
    case 2:
      return kGuard * v.w + v.x;
    case 3:
      return kGuard * v.w - v.x;
    case 4:
      return kGuard * v.w + v.y;
    default:
      return kGuard * v.w - v.y;
  }
}

struct ScreenVertex {
  float x, y;     // screen pixels, centres on whole numbers
  float invW;     // 1 / w
  float attr[6];  // u, v, r, g, b, a, each divided by w
};

// Draws wait in a list until something reads the pixels (a lock, a screenshot), so that a frame
// nobody looks at costs no rasterising, however its textures change meanwhile; a full clear drops them, and
// so does the presenting of a later frame: after a flip nobody may count on an older picture
// beneath (nor can one on the real device), and a screen that covers itself without clearing
// leaves no pile of frames to rasterise at the next read.
class MemoryTarget : public Target {
 public:
  MemoryTarget(int32_t w, int32_t h, MemoryBackend* backend);
  ~MemoryTarget() override;

  void clear(const Rect& r, uint32_t argb) override {
    Rect c = clipToTarget(r);
    if (c.left == 0 && c.top == 0 && c.right == width && c.bottom == height) {
      pending_.clear();
      pendingVertices_ = 0;
      presentedFrom_ = 0;
    }
    if (!pending_.empty()) {
      pending_.push_back({true, c, argb, {}, {}, {}});
      return;
    }
    fill(c, argb);
  }

  void read(const Rect& r, uint32_t* argb) override {
    resolve();
    for (int32_t y = r.top; y < r.bottom; ++y, argb += r.width()) {
      auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * width;
      std::copy(row + r.left, row + r.right, argb);
    }
  }
  void write(const Rect& r, const uint32_t* argb) override {
    resolve();
    for (int32_t y = r.top; y < r.bottom; ++y, argb += r.width())
      std::copy(argb, argb + r.width(), pixels.begin() + static_cast<ptrdiff_t>(y) * width + r.left);
  }
  uint64_t present(Window*, bool, bool) override {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(presentedFrom_));
    presentedFrom_ = pending_.size();
    pendingVertices_ = 0;
    for (const Command& c : pending_) pendingVertices_ += c.vertices.size();
    return 0;
  }

  void draw(const DrawState& s, const Vertex* vertices, size_t count) override {
    std::shared_ptr<const Texels> texels;
    if (s.texture != nullptr) texels = static_cast<const MemoryTextureStore*>(s.texture->store())->texels();
    pending_.push_back({false, {}, 0, s, std::vector<Vertex>(vertices, vertices + count), std::move(texels)});
    pendingVertices_ += count;
    if (pendingVertices_ > kMaxPendingVertices) resolve();
  }

  void resolve() {
    for (const Command& c : pending_) {
      if (c.isClear)
        fill(c.rect, c.argb);
      else
        rasterise(c.state, c.texels.get(), c.vertices.data(), c.vertices.size());
    }
    pending_.clear();
    pendingVertices_ = 0;
    presentedFrom_ = 0;
  }

  std::vector<uint32_t> pixels;

 private:
  struct Command {
    bool isClear;
    Rect rect;
    uint32_t argb;
    DrawState state;  // its texture may be gone: the texels stand in for it
    std::vector<Vertex> vertices;
    std::shared_ptr<const Texels> texels;
  };
  static constexpr size_t kMaxPendingVertices = 1u << 20;

  void fill(const Rect& c, uint32_t argb) {
    for (int32_t y = c.top; y < c.bottom; ++y)
      std::fill(&pixels[static_cast<size_t>(y) * width + c.left],
                &pixels[static_cast<size_t>(y) * width + c.right], argb);
  }

  void rasterise(const DrawState& s, const Texels* texels, const Vertex* vertices, size_t count) {
    state_ = &s;
    texels_ = texels;
    mvp_ = math::multiply(s.view, s.projection);
    if (s.lines) {
      for (size_t i = 0; i + 1 < count; i += 2) drawLine(toClip(vertices[i]), toClip(vertices[i + 1]));
    } else {
      for (size_t i = 0; i + 2 < count; i += 3)
        drawTriangle(toClip(vertices[i]), toClip(vertices[i + 1]), toClip(vertices[i + 2]));
    }
  }

  Rect clipToTarget(const Rect& r) const {
    return {std::clamp(r.left, 0, width), std::clamp(r.top, 0, height), std::clamp(r.right, 0, width),
            std::clamp(r.bottom, 0, height)};
  }

  ClipVertex toClip(const Vertex& v) const {
    const float(*m)[4] = mvp_.m;
    ClipVertex c;
    c.x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0];
    c.y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1];
    c.z = v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2];
    c.w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3];
    c.u = v.u;
    c.v = v.v;
    c.a = static_cast<float>(v.colour >> 24);
    c.r = static_cast<float>((v.colour >> 16) & 0xFF);
    c.g = static_cast<float>((v.colour >> 8) & 0xFF);
    c.b = static_cast<float>(v.colour & 0xFF);
    return c;
  }

  ScreenVertex toScreen(const ClipVertex& c) const {
    const Viewport& vp = state_->viewport;
    float iw = 1.0f / c.w;
    ScreenVertex s;
    s.x = static_cast<float>(vp.x) + (c.x * iw + 1.0f) * 0.5f * static_cast<float>(vp.width);
    s.y = static_cast<float>(vp.y) + (1.0f - c.y * iw) * 0.5f * static_cast<float>(vp.height);
    s.invW = iw;
    const float a[6] = {c.u, c.v, c.r, c.g, c.b, c.a};
    for (int i = 0; i < 6; ++i) s.attr[i] = a[i] * iw;
    return s;
  }

  // Sutherland-Hodgman against the six planes.
  static int clipPolygon(ClipVertex* poly, int n, ClipVertex* scratch) {
    for (int plane = 0; plane < 6 && n > 0; ++plane) {
      int m = 0;
      for (int i = 0; i < n; ++i) {
        const ClipVertex& p = poly[i];
        const ClipVertex& q = poly[(i + 1) % n];
        float dp = planeDistance(p, plane), dq = planeDistance(q, plane);
        if (dp >= 0) scratch[m++] = p;
        if ((dp >= 0) != (dq >= 0)) scratch[m++] = lerp(p, q, dp / (dp - dq));
      }
      std::copy(scratch, scratch + m, poly);
      n = m;
    }
    return n;
  }

  void drawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
    ClipVertex poly[16] = {a, b, c}, scratch[16];
    int n = clipPolygon(poly, 3, scratch);
    if (n < 3) return;
    ScreenVertex sv[16];
    for (int i = 0; i < n; ++i) sv[i] = toScreen(poly[i]);
    for (int i = 1; i + 1 < n; ++i) fillTriangle(sv[0], sv[i], sv[i + 1]);
  }

  void fillTriangle(ScreenVertex v0, ScreenVertex v1, ScreenVertex v2) {
    constexpr float kSub = 256.0f;
    auto fx = [](float f) { return static_cast<int64_t>(std::lround(f * kSub)); };
    int64_t x0 = fx(v0.x), y0 = fx(v0.y), x1 = fx(v1.x), y1 = fx(v1.y), x2 = fx(v2.x), y2 = fx(v2.y);
    int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0) return;
    // Screen y runs down, so a positive area is a clockwise triangle.
    if (state_->cullMode == cull::Ccw && area < 0) return;
    if (state_->cullMode == cull::Cw && area > 0) return;
    if (area < 0) {
      std::swap(v1, v2);
      std::swap(x1, x2);
      std::swap(y1, y2);
      area = -area;
    }
    const Viewport& vp = state_->viewport;
    int32_t minX = std::max<int32_t>(vp.x, static_cast<int32_t>(std::ceil(std::min({v0.x, v1.x, v2.x}))));
    int32_t maxX = std::min<int32_t>(vp.x + vp.width - 1,
                                     static_cast<int32_t>(std::floor(std::max({v0.x, v1.x, v2.x}))));
    int32_t minY = std::max<int32_t>(vp.y, static_cast<int32_t>(std::ceil(std::min({v0.y, v1.y, v2.y}))));
    int32_t maxY = std::min<int32_t>(vp.y + vp.height - 1,
                                     static_cast<int32_t>(std::floor(std::max({v0.y, v1.y, v2.y}))));
    minX = std::max(minX, 0), minY = std::max(minY, 0);
    maxX = std::min(maxX, width - 1), maxY = std::min(maxY, height - 1);
    if (minX > maxX || minY > maxY) return;

    struct Edge {
      int64_t dx, dy, bias;
      int64_t ax, ay;
      int64_t at(int64_t px, int64_t py) const { return dx * (py - ay) - dy * (px - ax) - bias; }
    };
    auto edge = [](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
      int64_t dx = bx - ax, dy = by - ay;
      // Centres on a top or a left edge belong to the triangle.
      bool topLeft = dy < 0 || (dy == 0 && dx > 0);
      return Edge{dx, dy, topLeft ? 0 : 1, ax, ay};
    };
    Edge e0 = edge(x1, y1, x2, y2), e1 = edge(x2, y2, x0, y0), e2 = edge(x0, y0, x1, y1);
    const float invArea = 1.0f / static_cast<float>(area);

    bool magnified = isMagnified(v0, v1, v2, area);
    const uint32_t filterMode = magnified ? state_->magFilter : state_->minFilter;
    const int64_t step = static_cast<int64_t>(kSub);
    // The row's first pixel whose centre is inside, then along the row while it stays inside:
    // a triangle is convex, so each row is one run.
    for (int32_t y = minY; y <= maxY; ++y) {
      int64_t py = y * step;
      int64_t w0 = e0.at(minX * step, py), w1 = e1.at(minX * step, py), w2 = e2.at(minX * step, py);
      const int64_t d0 = -e0.dy * step, d1 = -e1.dy * step, d2 = -e2.dy * step;
      int32_t x = minX;
      while (x <= maxX && (w0 | w1 | w2) < 0) ++x, w0 += d0, w1 += d1, w2 += d2;
      for (; x <= maxX && (w0 | w1 | w2) >= 0; ++x, w0 += d0, w1 += d1, w2 += d2) {
        float b0 = static_cast<float>(w0 + e0.bias) * invArea,
              b1 = static_cast<float>(w1 + e1.bias) * invArea;
        float b2 = 1.0f - b0 - b1;
        float inv = 1.0f / (b0 * v0.invW + b1 * v1.invW + b2 * v2.invW);
        float attr[6];
        for (int i = 0; i < 6; ++i) attr[i] = (b0 * v0.attr[i] + b1 * v1.attr[i] + b2 * v2.attr[i]) * inv;
        shade(x, y, attr, filterMode);
      }
    }
  }

  // Whether a texel covers more than a pixel: the triangle's texel area against its pixel area.
  bool isMagnified(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                   int64_t area) const {
    if (texels_ == nullptr) return true;
    auto uv = [](const ScreenVertex& s, int i) { return s.attr[i] / s.invW; };
    float tw = static_cast<float>(texels_->width), th = static_cast<float>(texels_->height);
    float du1 = (uv(v1, 0) - uv(v0, 0)) * tw, dv1 = (uv(v1, 1) - uv(v0, 1)) * th;
    float du2 = (uv(v2, 0) - uv(v0, 0)) * tw, dv2 = (uv(v2, 1) - uv(v0, 1)) * th;
    float texels = std::fabs(du1 * dv2 - du2 * dv1);
    float pixels = static_cast<float>(area) / (256.0f * 256.0f);
    return texels <= pixels * 1.0001f;
  }

  // Texture sizes are powers of two, so wrapping is a mask.
  uint32_t texel(int32_t tx, int32_t ty) const {
    const int32_t w = texels_->width, h = texels_->height;
    bool outside = false;
    auto wrapAxis = [&outside](int32_t c, int32_t size, uint32_t mode) {
      switch (mode) {
        case address::Clamp:
          return c < 0 ? 0 : c >= size ? size - 1 : c;
        case address::Mirror: {
          int32_t m = c & (2 * size - 1);
          return m < size ? m : 2 * size - 1 - m;
        }
        case address::Border:
          if (c < 0 || c >= size) outside = true;
          return c < 0 ? 0 : c >= size ? size - 1 : c;
        default:
          return c & (size - 1);
      }
    };
    int32_t x = wrapAxis(tx, w, state_->addressU), y = wrapAxis(ty, h, state_->addressV);
    if (outside) return 0;
    return texels_->argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }

  uint32_t sample(float u, float v, uint32_t filterMode) const {
    const float tw = static_cast<float>(texels_->width), th = static_cast<float>(texels_->height);
    if (filterMode != filter::Linear)
      return texel(static_cast<int32_t>(std::floor(u * tw)), static_cast<int32_t>(std::floor(v * th)));
    float x = u * tw - 0.5f, y = v * th - 0.5f;
    float fx0 = std::floor(x), fy0 = std::floor(y);
    auto ix = static_cast<int32_t>(fx0), iy = static_cast<int32_t>(fy0);
    // Weights in 1/256 steps.
    auto wx = static_cast<uint32_t>((x - fx0) * 256.0f + 0.5f),
         wy = static_cast<uint32_t>((y - fy0) * 256.0f + 0.5f);
    if (wx == 256) ++ix, wx = 0;
    if (wy == 256) ++iy, wy = 0;
    uint32_t c00 = texel(ix, iy);
    if (wx == 0 && wy == 0) return c00;
    uint32_t c10 = texel(ix + 1, iy), c01 = texel(ix, iy + 1), c11 = texel(ix + 1, iy + 1);
    const uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w11 = wx * wy;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      uint32_t v8 = (((c00 >> shift) & 0xFF) * w00 + ((c10 >> shift) & 0xFF) * w10 +
                     ((c01 >> shift) & 0xFF) * w01 + ((c11 >> shift) & 0xFF) * w11 + 32768) >>
                    16;
      out |= std::min<uint32_t>(v8, 255) << shift;
    }
    return out;
  }

  static uint32_t toByte(float f) {
    if (!(f > 0.0f)) return 0;
    return f >= 255.0f ? 255u : static_cast<uint32_t>(f + 0.5f);
  }

  bool alphaPasses(uint32_t a) const {
    uint32_t ref = state_->alphaRef;
    switch (state_->alphaFunc) {
      case cmp::Never:
        return false;
      case cmp::Less:
        return a < ref;
      case cmp::Equal:
        return a == ref;
      case cmp::LessEqual:
        return a <= ref;
      case cmp::Greater:
        return a > ref;
      case cmp::NotEqual:
        return a != ref;
      case cmp::GreaterEqual:
        return a >= ref;
      default:
        return true;
    }
  }

  // One blend factor for one channel (0 to 255) of source s or destination d.
  static uint32_t factor(uint32_t mode, uint32_t channel, uint32_t src, uint32_t dst, uint32_t sa,
                         uint32_t da) {
    auto ch = [channel](uint32_t c) { return (c >> channel) & 0xFF; };
    switch (mode) {
      case blend::Zero:
        return 0;
      case blend::One:
        return 255;
      case blend::SrcColor:
        return channel == 24 ? sa : ch(src);
      case blend::InvSrcColor:
        return 255 - (channel == 24 ? sa : ch(src));
      case blend::SrcAlpha:
        return sa;
      case blend::InvSrcAlpha:
        return 255 - sa;
      case blend::DestAlpha:
        return da;
      case blend::InvDestAlpha:
        return 255 - da;
      case blend::DestColor:
        return channel == 24 ? da : ch(dst);
      case blend::InvDestColor:
        return 255 - (channel == 24 ? da : ch(dst));
      case blend::SrcAlphaSat:
        return channel == 24 ? 255 : std::min(sa, 255 - da);
      default:
        return 255;
    }
  }

  void writePixel(int32_t x, int32_t y, uint32_t src) {
    uint32_t& dst = pixels[static_cast<size_t>(y) * width + x];
    if (!state_->blend) {
      dst = src;
      return;
    }
    uint32_t sa = src >> 24, da = dst >> 24, out = 0;
    for (uint32_t channel = 0; channel < 32; channel += 8) {
      uint32_t s = (src >> channel) & 0xFF, d = (dst >> channel) & 0xFF;
      uint32_t v = mul8(s, factor(state_->srcBlend, channel, src, dst, sa, da)) +
                   mul8(d, factor(state_->destBlend, channel, src, dst, sa, da));
      out |= std::min<uint32_t>(v, 255) << channel;
    }
    dst = out;
  }

  void shade(int32_t x, int32_t y, const float* attr, uint32_t filterMode) {
    uint32_t r = toByte(attr[2]), g = toByte(attr[3]), b = toByte(attr[4]), a = toByte(attr[5]);
    if (texels_ != nullptr) {
      uint32_t t = sample(attr[0], attr[1], filterMode);
      if (state_->colourFromTexture) {
        r = mul8(r, (t >> 16) & 0xFF);
        g = mul8(g, (t >> 8) & 0xFF);
        b = mul8(b, t & 0xFF);
      }
      if (state_->alphaFromTexture) a = mul8(a, t >> 24);
    }
    if (state_->alphaTest && !alphaPasses(a)) return;
    writePixel(x, y, a << 24 | r << 16 | g << 8 | b);
  }

  void drawLine(ClipVertex p, ClipVertex q) {
    // Clip the segment against the same planes as the triangles.
    for (int plane = 0; plane < 6; ++plane) {
      float dp = planeDistance(p, plane), dq = planeDistance(q, plane);
      if (dp < 0 && dq < 0) return;
      if (dp < 0) p = lerp(p, q, dp / (dp - dq));
      if (dq < 0) q = lerp(q, p, dq / (dq - dp));
    }
    ScreenVertex a = toScreen(p), b = toScreen(q);
    float dx = b.x - a.x, dy = b.y - a.y;
    bool xMajor = std::fabs(dx) >= std::fabs(dy);
    float m0 = xMajor ? a.x : a.y, m1 = xMajor ? b.x : b.y;
    auto k0 = static_cast<int32_t>(std::floor(m0 + 0.5f)), k1 = static_cast<int32_t>(std::floor(m1 + 0.5f));
    if (k0 == k1) return;
    int32_t dir = k1 > k0 ? 1 : -1;
    const Viewport& vp = state_->viewport;
    for (int32_t k = k0; k != k1; k += dir) {
      float t = (static_cast<float>(k) - m0) / (m1 - m0);
      t = std::clamp(t, 0.0f, 1.0f);
      float minor = xMajor ? a.y + dy * t : a.x + dx * t;
      auto other = static_cast<int32_t>(std::floor(minor + 0.5f));
      int32_t px = xMajor ? k : other, py = xMajor ? other : k;
      if (px < std::max(vp.x, 0) || py < std::max(vp.y, 0) || px >= std::min(vp.x + vp.width, width) ||
          py >= std::min(vp.y + vp.height, height))
        continue;
      float iw = a.invW + (b.invW - a.invW) * t;
      float attr[6];
      for (int i = 0; i < 6; ++i) attr[i] = (a.attr[i] + (b.attr[i] - a.attr[i]) * t) / iw;
      shade(px, py, attr, state_->magFilter);
    }
  }

  const DrawState* state_ = nullptr;
  const Texels* texels_ = nullptr;
  math::Mat4 mvp_;
  MemoryBackend* backend_;
  std::vector<Command> pending_;
  size_t presentedFrom_ = 0;  // where the draws of the frame after the last presented one begin
  size_t pendingVertices_ = 0;
};

class MemoryBackend : public Backend {
 public:
  std::unique_ptr<Target> createTarget(int32_t w, int32_t h) override {
    return std::make_unique<MemoryTarget>(w, h, this);
  }
  std::unique_ptr<TextureStore> createTextureStore(const Texture& t) override {
    return std::make_unique<MemoryTextureStore>(t);
  }
  std::vector<DisplayMode> modes() override { return {{1024, 768, 32}}; }
  void describe(std::string* description, std::string* driver) override {
    *description = "Memory display (software rasteriser)";
    *driver = "memory";
  }
  int32_t maxTextureSize() const override { return 2048; }
  void setFullScreen(Window*, bool fullScreen) override { fullScreen_ = fullScreen; }
  bool hasGamma() const override { return false; }
  Result setGammaRamp(const uint16_t*, const uint16_t*, const uint16_t*) override { return kErrGeneric; }
  // The desktop in full screen; a window is sized to the back buffer, the first target made.
  void drawableSize(int32_t* w, int32_t* h) const override {
    *w = 1024, *h = 768;
    if (fullScreen_ || targets.empty()) return;
    *w = targets.front()->width;
    *h = targets.front()->height;
  }

  std::vector<MemoryTarget*> targets;

 private:
  bool fullScreen_ = false;
};

MemoryTarget::MemoryTarget(int32_t w, int32_t h, MemoryBackend* backend)
    : Target(w, h), pixels(static_cast<size_t>(w) * h, 0xFF000000), backend_(backend) {
  backend_->targets.push_back(this);
}

MemoryTarget::~MemoryTarget() {
  auto& t = backend_->targets;
  t.erase(std::remove(t.begin(), t.end(), this), t.end());
}

}  // namespace

std::unique_ptr<Backend> createMemoryBackend() {
  return std::make_unique<MemoryBackend>();
}

}  // namespace plat::gfx::detail
