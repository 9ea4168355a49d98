#include "platform/GfxShape.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx::detail {

namespace {

// How far from a texel centre a sample may land and still read that texel alone under bilinear
// filtering: well inside the 1/256 steps of the weights.
constexpr double kTexelSlack = 1.0 / 1024.0;

struct Point {
  double x, y;
};

struct Projected {
  double x, y, w;  // screen pixels, centres on whole numbers; the clip-space w
};

Projected project(const Vertex& v, const math::Mat4& m, const Viewport& vp) {
  const double cx = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  const double cy = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  const double cw = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  if (!(cw > 1e-6)) return {0.0, 0.0, cw};
  return {vp.x + (cx / cw + 1.0) * 0.5 * vp.width, vp.y + (1.0 - cy / cw) * 0.5 * vp.height, cw};
}

// The triangle cut to the viewport's pixel squares (each pixel reaches half a pixel round its
// centre); returns the corner count, at most 9.
int clipToViewport(const Point (&tri)[3], const Viewport& vp, Point* out) {
  const double edges[4] = {vp.x - 0.5, vp.y - 0.5, vp.x + vp.width - 0.5, vp.y + vp.height - 0.5};
  Point a[9], b[9];
  int n = 3;
  std::copy(tri, tri + 3, a);
  for (int e = 0; e < 4 && n > 0; ++e) {
    auto inside = [&](const Point& p) {
      switch (e) {
        case 0:
          return p.x >= edges[0];
        case 1:
          return p.y >= edges[1];
        case 2:
          return p.x <= edges[2];
        default:
          return p.y <= edges[3];
      }
    };
    auto cut = [&](const Point& p, const Point& q) {
      const bool vertical = e == 0 || e == 2;
      const double at = edges[e];
      const double t = vertical ? (at - p.x) / (q.x - p.x) : (at - p.y) / (q.y - p.y);
      return vertical ? Point{at, p.y + (q.y - p.y) * t} : Point{p.x + (q.x - p.x) * t, at};
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const Point& p = a[i];
      const Point& q = a[(i + 1) % n];
      if (inside(p)) b[m++] = p;
      if (inside(p) != inside(q)) b[m++] = cut(p, q);
    }
    std::copy(b, b + m, a);
    n = m;
  }
  std::copy(a, a + n, out);
  return n;
}

double distanceToCentre(double texel) {
  const double f = texel - std::floor(texel);
  return std::fabs(f - 0.5);
}

// The pixels whose centres the points' box holds, cut to the viewport.
Rect pixelsOf(const Point* p, int n, const Viewport& vp) {
  double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < n; ++i) {
    minX = std::min(minX, p[i].x), maxX = std::max(maxX, p[i].x);
    minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
  }
  auto clampTo = [](double v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
  };
  const int32_t right = vp.x + vp.width, bottom = vp.y + vp.height;
  return {clampTo(std::ceil(minX), vp.x, right), clampTo(std::ceil(minY), vp.y, bottom),
          clampTo(std::floor(maxX) + 1.0, vp.x, right), clampTo(std::floor(maxY) + 1.0, vp.y, bottom)};
}

// Whether the triangle's texture coordinates follow its pixels one to one, centre on centre.
bool mapsTexelsOnPixels(const Projected (&s)[3], const Vertex* const (&v)[3], int32_t tw, int32_t th) {
  // A perspective-divided mapping is not affine on the screen.
  if (std::fabs(s[1].w - s[0].w) > 1e-6 * s[0].w || std::fabs(s[2].w - s[0].w) > 1e-6 * s[0].w) return false;
  const double dx1 = s[1].x - s[0].x, dy1 = s[1].y - s[0].y, dx2 = s[2].x - s[0].x, dy2 = s[2].y - s[0].y;
  const double det = dx1 * dy2 - dx2 * dy1;
  const double su[3] = {v[0]->u * double(tw), v[1]->u * double(tw), v[2]->u * double(tw)};
  const double tv[3] = {v[0]->v * double(th), v[1]->v * double(th), v[2]->v * double(th)};
  const double sdx = ((su[1] - su[0]) * dy2 - (su[2] - su[0]) * dy1) / det;
  const double sdy = ((su[2] - su[0]) * dx1 - (su[1] - su[0]) * dx2) / det;
  const double tdx = ((tv[1] - tv[0]) * dy2 - (tv[2] - tv[0]) * dy1) / det;
  const double tdy = ((tv[2] - tv[0]) * dx1 - (tv[1] - tv[0]) * dx2) / det;
  // Across the triangle the slopes' error adds up to at most this many texels.
  const double extent = std::max({std::fabs(dx1), std::fabs(dx2), std::fabs(dx1 - dx2), std::fabs(dy1),
                                  std::fabs(dy2), std::fabs(dy1 - dy2)}) +
                        1.0;
  const double slopeError =
      (std::fabs(std::fabs(sdx) - 1.0) + std::fabs(sdy) + std::fabs(tdx) + std::fabs(std::fabs(tdy) - 1.0)) *
      extent;
  if (slopeError > kTexelSlack / 2) return false;
  // The texel coordinate at the pixel centre nearest the first corner.
  const double cx = std::round(s[0].x) - s[0].x, cy = std::round(s[0].y) - s[0].y;
  const double sc = su[0] + sdx * cx + sdy * cy, tc = tv[0] + tdx * cx + tdy * cy;
  return distanceToCentre(sc) + slopeError <= kTexelSlack && distanceToCentre(tc) + slopeError <= kTexelSlack;
}

}  // namespace

void widen(Rect* bounds, const Rect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  if (bounds->width() <= 0 || bounds->height() <= 0) {
    *bounds = r;
    return;
  }
  bounds->left = std::min(bounds->left, r.left);
  bounds->top = std::min(bounds->top, r.top);
  bounds->right = std::max(bounds->right, r.right);
  bounds->bottom = std::max(bounds->bottom, r.bottom);
}

DrawShape DrawShape::measure(const Vertex* vertices, size_t count, bool lines,
                             const math::Mat4& viewProjection, const Viewport& vp, int32_t tw, int32_t th) {
  DrawShape shape;
  for (size_t i = 0; i < count; ++i)
    if ((vertices[i].colour >> 24) != 0xFF) shape.opaqueVertices = false;
  const Rect whole{vp.x, vp.y, vp.x + vp.width, vp.y + vp.height};
  const bool textured = tw > 0 && th > 0;
  if (lines) {
    // Segments are rare (outlines): their extent is what they may touch.
    for (size_t i = 0; i + 1 < count; i += 2) {
      const Projected a = project(vertices[i], viewProjection, vp),
                      b = project(vertices[i + 1], viewProjection, vp);
      if (!(a.w > 1e-6) || !(b.w > 1e-6)) {
        widen(&shape.bounds, whole);
        continue;
      }
      shape.fragments += std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
      const Point box[2] = {{std::min(a.x, b.x) - 1.0, std::min(a.y, b.y) - 1.0},
                            {std::max(a.x, b.x) + 1.0, std::max(a.y, b.y) + 1.0}};
      widen(&shape.bounds, pixelsOf(box, 2, vp));
    }
    if (textured) shape.texelsOnPixels = false;
    return shape;
  }
  for (size_t i = 0; i + 2 < count; i += 3) {
    const Vertex* const v[3] = {&vertices[i], &vertices[i + 1], &vertices[i + 2]};
    const Projected s[3] = {project(*v[0], viewProjection, vp), project(*v[1], viewProjection, vp),
                            project(*v[2], viewProjection, vp)};
    if (!(s[0].w > 1e-6) || !(s[1].w > 1e-6) || !(s[2].w > 1e-6)) {
      // Reaching behind the eye: the rasteriser cuts it; anything may be touched.
      widen(&shape.bounds, whole);
      if (textured) shape.texelsOnPixels = false;
      continue;
    }
    const Point tri[3] = {{s[0].x, s[0].y}, {s[1].x, s[1].y}, {s[2].x, s[2].y}};
    Point cut[9];
    const int n = clipToViewport(tri, vp, cut);
    double area2 = 0.0;
    for (int k = 0; k < n; ++k) area2 += cut[k].x * cut[(k + 1) % n].y - cut[(k + 1) % n].x * cut[k].y;
    const double area = std::fabs(area2) / 2.0;
    // Nothing of it shows: neither its pixels nor its texels count.
    if (n < 3 || area == 0.0) continue;
    shape.fragments += area;
    widen(&shape.bounds, pixelsOf(cut, n, vp));
    if (textured && shape.texelsOnPixels && !mapsTexelsOnPixels(s, v, tw, th)) shape.texelsOnPixels = false;
  }
  return shape;
}

}  // namespace plat::gfx::detail
