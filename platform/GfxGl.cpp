// The windowed back end: one OpenGL compatibility context on the main SDL window for the whole
// run (so textures outlive device releases). The back buffer is the window's own while the window
// has its size, so presenting is the swap alone; otherwise it is a framebuffer object of the asked
// size, drawn once per frame into the window as a textured quad: scaled to fit, letterboxed.
//
// The old device's conventions are kept here: its clip depth 0..w becomes GL's -w..w and a shift
// of half a pixel right and down after the projection puts pixel centres on whole screen
// coordinates, where the old device had them; its screen-space winding and its texel layouts
// (the packed 16- and 32-bit formats) map one to one.
#include <SDL.h>
#include <SDL_opengl.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/App.h"
#include "platform/GfxBackend.h"
#include "platform/GfxPartCopy.h"
#include "platform/GfxShape.h"

namespace plat::gfx::detail {

namespace {

struct GlFunctions {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
  PFNGLWINDOWPOS2IPROC windowPos2i = nullptr;  // optional: without it the window is never the target

  bool load() {
    auto get = [](const char* name, const char* ext) {
      void* p = SDL_GL_GetProcAddress(name);
      return p != nullptr ? p : SDL_GL_GetProcAddress(ext);
    };
    genFramebuffers =
        reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers", "glGenFramebuffersEXT"));
    deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers", "glDeleteFramebuffersEXT"));
    bindFramebuffer =
        reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer", "glBindFramebufferEXT"));
    framebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(
        get("glFramebufferTexture2D", "glFramebufferTexture2DEXT"));
    checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
        get("glCheckFramebufferStatus", "glCheckFramebufferStatusEXT"));
    blitFramebuffer =
        reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(get("glBlitFramebuffer", "glBlitFramebufferEXT"));
    windowPos2i = reinterpret_cast<PFNGLWINDOWPOS2IPROC>(get("glWindowPos2i", "glWindowPos2iARB"));
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D &&
           checkFramebufferStatus && blitFramebuffer;
  }
};

GlFunctions gl;

// How each texture format goes to GL: the packed types lay the texels out as the old formats did.
struct GlFormat {
  GLint internal;
  GLenum format, type;
};

GlFormat glFormatOf(SurfaceFormat f) {
  switch (f) {
    case kFormatX8R8G8B8:
      return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case kFormatR5G6B5:
      return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case kFormatX1R5G5B5:
      return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case kFormatA1R5G5B5:
      return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case kFormatX4R4G4B4:
      return {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case kFormatA4R4G4B4:
      return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    default:
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
  }
}

GLenum glBlend(uint32_t b) {
  switch (b) {
    case blend::Zero:
      return GL_ZERO;
    case blend::SrcColor:
      return GL_SRC_COLOR;
    case blend::InvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case blend::SrcAlpha:
      return GL_SRC_ALPHA;
    case blend::InvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case blend::DestAlpha:
      return GL_DST_ALPHA;
    case blend::InvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case blend::DestColor:
      return GL_DST_COLOR;
    case blend::InvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
    case blend::SrcAlphaSat:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

GLint glAddress(uint32_t a) {
  switch (a) {
    case address::Mirror:
      return GL_MIRRORED_REPEAT;
    case address::Clamp:
      return GL_CLAMP_TO_EDGE;
    case address::Border:
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_REPEAT;
  }
}

// What the context was last sent of the states that the draws set, so that a draw sends only
// what differs. Code that sets GL state on its own (the present, a write of pixels, a target made,
// left or dropped) calls forget() afterwards, and the next draw sends everything again; the
// texture bindings of the stores and the framebuffer bindings of the targets go through it. One
// per context: a new context starts with nothing known.
class SentState {
 public:
  enum Cap { kBlend, kAlphaTest, kCullFace, kDither, kTexture2D, kCapCount };

  void forget() { *this = SentState(); }

  void framebuffer(GLuint fbo) {
    change(framebuffer_, fbo, [&] { gl.bindFramebuffer(GL_FRAMEBUFFER, fbo); });
  }
  void viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    change(viewport_, {x, y, w, h}, [&] { glViewport(x, y, w, h); });
  }
  // The old row-major matrix as it stands: its rows are GL's columns, the transpose GL needs.
  void matrix(GLenum mode, const math::Mat4& m) {
    Matrix wanted;
    std::memcpy(wanted.m, m.m, sizeof wanted.m);
    change(mode == GL_PROJECTION ? projection_ : modelview_, wanted, [&] {
      change(matrixMode_, mode, [&] { glMatrixMode(mode); });
      glLoadMatrixf(wanted.m);
    });
  }
  void enable(Cap cap, bool on) {
    static constexpr GLenum kNames[kCapCount] = {GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_DITHER,
                                                 GL_TEXTURE_2D};
    change(caps_[cap], on, [&] { on ? glEnable(kNames[cap]) : glDisable(kNames[cap]); });
  }
  void blendFunc(GLenum src, GLenum dest) {
    change(blendFunc_, {src, dest}, [&] { glBlendFunc(src, dest); });
  }
  void alphaFunc(GLenum func, uint32_t ref) {
    change(alphaFunc_, {func, ref}, [&] { glAlphaFunc(func, static_cast<float>(ref) / 255.0f); });
  }
  // The old device named the winding it culls as seen on screen.
  void cullFace(GLenum face) {
    change(cullFace_, face, [&] {
      change(frontFace_, static_cast<GLenum>(GL_CW), [] { glFrontFace(GL_CW); });
      glCullFace(face);
    });
  }
  void texture(GLuint name) {
    change(texture_, name, [&] { glBindTexture(GL_TEXTURE_2D, name); });
  }
  // The texture is deleted: were it bound, GL now has none bound.
  void textureDeleted(GLuint name) {
    if (texture_ == name) texture_.reset();
  }
  // Stage 0 as the device resolved it: each channel group the texture times the vertex colour, or
  // the vertex colour alone.
  void combine(bool colourFromTexture, bool alphaFromTexture) {
    if (!combine_) {
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PRIMARY_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PRIMARY_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    }
    if (!combine_ || combine_->first != colourFromTexture) {
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, colourFromTexture ? GL_MODULATE : GL_REPLACE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, colourFromTexture ? GL_TEXTURE : GL_PRIMARY_COLOR);
    }
    if (!combine_ || combine_->second != alphaFromTexture) {
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alphaFromTexture ? GL_MODULATE : GL_REPLACE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, alphaFromTexture ? GL_TEXTURE : GL_PRIMARY_COLOR);
    }
    combine_ = {colourFromTexture, alphaFromTexture};
  }
  // The vertex arrays read from these vertices.
  void arrays(const Vertex* vertices) {
    change(arrays_, vertices, [&] {
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices->x);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices->colour);
      glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices->u);
    });
  }

 private:
  // Compared bit for bit: what was loaded is what would be loaded again.
  struct Matrix {
    GLfloat m[16];
    bool operator==(const Matrix& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }
  };

  template <typename T, typename Send>
  static void change(std::optional<T>& sent, const T& wanted, Send send) {
    if (sent && *sent == wanted) return;
    send();
    sent = wanted;
  }

  std::optional<GLuint> framebuffer_, texture_;
  std::optional<std::array<GLint, 4>> viewport_;
  std::optional<GLenum> matrixMode_, cullFace_, frontFace_;
  std::optional<Matrix> projection_, modelview_;
  std::optional<bool> caps_[kCapCount];
  std::optional<std::pair<GLenum, GLenum>> blendFunc_;
  std::optional<std::pair<GLenum, uint32_t>> alphaFunc_;
  std::optional<std::pair<bool, bool>> combine_;
  std::optional<const Vertex*> arrays_;
};

class GlTextureStore : public TextureStore {
 public:
  GlTextureStore(const Texture& t, SentState* sent) : sent_(sent) { create(t); }
  ~GlTextureStore() override { lose(); }

  void create(const Texture& t) {
    glGenTextures(1, &name);
    sent_->texture(name);
    GlFormat f = glFormatOf(t.format());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, t.width(), t.height(), 0, f.format, f.type, t.pixels());
    static const GLfloat kBorder[4] = {0, 0, 0, 0};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, kBorder);
    minFilter = magFilter = wrapS = wrapT = 0;
  }
  void upload(const Texture& t, const Rect& r) override {
    if (name == 0) return;
    sent_->texture(name);
    GlFormat f = glFormatOf(t.format());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
    size_t bytes = pixelFormatOf(t.format()).bitCount / 8;
    const uint8_t* first = t.pixels() + static_cast<size_t>(r.top) * t.pitch() + r.left * bytes;
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.width(), r.height(), f.format, f.type, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  // Video memory goes with the display; the memory copy brings it back.
  void lose() override {
    if (name != 0) {
      glDeleteTextures(1, &name);
      sent_->textureDeleted(name);
    }
    name = 0;
  }
  void restore(const Texture& t) override {
    lose();
    create(t);
  }

  GLuint name = 0;
  GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;

 private:
  SentState* sent_;
};

class GlTarget : public Target {
 public:
  GlTarget(int32_t w, int32_t h, SDL_Window* window, SentState* sent)
      : Target(w, h), window_(window), sent_(sent), copyPart_(window) {
    SDL_AddEventWatch(&GlTarget::watch, this);
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.genFramebuffers(1, &fbo_);
    gl.bindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A window of fewer bits than ours would round what we draw: it only ever shows our copy.
    int r = 0, g = 0, b = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
    windowHolds8Bits_ = r >= 8 && g >= 8 && b >= 8 && gl.windowPos2i != nullptr;
    sent_->forget();
  }
  ~GlTarget() override {
    SDL_DelEventWatch(&GlTarget::watch, this);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.deleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &colour_);
    sent_->forget();
  }

  void clear(const Rect& r, uint32_t argb) override {
    if (r.left <= 0 && r.top <= 0 && r.right >= width && r.bottom >= height) {
      if (argb != clearColour_ || drawn_.width() > 0) changed_ = {0, 0, width, height};
      clearColour_ = argb;
      drawn_ = {};
    } else if (argb != clearColour_) {
      widen(&drawn_, r);
      widen(&changed_, r);
    }
    bindTarget();
    clearRect(r, height, argb);
  }

  void read(const Rect& r, uint32_t* argb) override {
    bindTarget();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const int32_t w = r.width(), h = r.height();
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    glReadPixels(r.left, height - r.bottom, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(argb + static_cast<size_t>(y) * w, &rows[static_cast<size_t>(h - 1 - y) * w],
                  static_cast<size_t>(w) * 4);
  }

  void write(const Rect& r, const uint32_t* argb) override {
    widen(&drawn_, r);
    widen(&changed_, r);
    const int32_t w = r.width(), h = r.height();
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(&rows[static_cast<size_t>(h - 1 - y) * w], argb + static_cast<size_t>(y) * w,
                  static_cast<size_t>(w) * 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!direct_) {
      glBindTexture(GL_TEXTURE_2D, colour_);
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, height - r.bottom, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      rows.data());
      sent_->forget();
      return;
    }
    // The pixels as they are: nothing of the last draw's fragment stages may touch them.
    bindTarget();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DITHER);
    gl.windowPos2i(r.left, height - r.bottom);
    glDrawPixels(w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    sent_->forget();
  }

  uint64_t present(Window*, bool fullScreen, bool vsync) override {
    int interval = fullScreen && vsync ? 1 : 0;
    if (interval != swapInterval_) {
      SDL_GL_SetSwapInterval(interval);
      swapInterval_ = interval;
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const bool windowSized = dw == width && dh == height;
    if (direct_ && windowSized) {
      SDL_GL_SwapWindow(window_);
      changed_ = {};
      return 0;
    }
    if (direct_) leaveWindow();
    const Rect dest = fullScreen ? letterbox(width, height, dw, dh) : Rect{0, 0, dw, dh};
    // While the window still shows the last picture only what changed since needs showing again.
    const bool whole = !copyPart_.available() || exposures_ != exposuresShown_ || !(dest == shownDest_);
    // The driver takes a new window size at the first draw after a swap: a window of another size
    // than at the last picture gets a swap first, of what it shows already.
    if (!(dest == shownDest_)) SDL_GL_SwapWindow(window_);
    const Rect part = whole ? dest : pictureOf(changed_, dest);
    changed_ = {};
    if (part.width() <= 0 || part.height() <= 0) return 0;
    // From here the picture's own states, and the window system's copy of a part: the next draw
    // sends everything again.
    sent_->forget();
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    if (whole) clearOutside(dest, dw, dh);
    // Pixels that sample only the cleared colour show that colour: a clear gives them.
    clearRect(part, dh, clearColour_);
    const Rect picture = intersection(pictureOf(drawn_, dest), part);
    const bool scaled = dest.width() != width || dest.height() != height;
    if (picture.width() > 0 && picture.height() > 0) drawPicture(dest, picture, dh, scaled);
    if (whole)
      SDL_GL_SwapWindow(window_);
    else
      copyPart_.copy(part.left, dh - part.bottom, part.width(), part.height());
    shownDest_ = dest;
    exposuresShown_ = exposures_;
    // From the next frame on a window of the back buffer's size is drawn into directly. Only a
    // presented target becomes the window's: another target never draws over what it shows.
    direct_ = windowSized && windowHolds8Bits_;
    if (direct_) ++exposures_;
    return picture.width() > 0 && picture.height() > 0
               ? static_cast<uint64_t>(picture.width()) * static_cast<uint64_t>(picture.height())
               : 0;
  }

  void draw(const DrawState& s, const Vertex* vertices, size_t count) override {
    widen(&drawn_, s.bounds);
    widen(&changed_, s.bounds);
    bindTarget();
    const Viewport& vp = s.viewport;
    sent_->viewport(vp.x, height - (vp.y + vp.height), vp.width, vp.height);
    // The old clip depth 0..w to GL's -w..w, then half a pixel right and down.
    math::Mat4 fix = math::identity();
    fix.m[2][2] = 2.0f;
    fix.m[3][2] = -1.0f;
    fix.m[3][0] = 1.0f / static_cast<float>(vp.width);
    fix.m[3][1] = -1.0f / static_cast<float>(vp.height);
    sent_->matrix(GL_PROJECTION, math::multiply(s.projection, fix));
    sent_->matrix(GL_MODELVIEW, s.view);

    sent_->enable(SentState::kBlend, s.blend);
    if (s.blend) sent_->blendFunc(glBlend(s.srcBlend), glBlend(s.destBlend));
    sent_->enable(SentState::kAlphaTest, s.alphaTest);
    if (s.alphaTest) {
      // The reference exactly on an 8-bit step: llvmpipe rounds it to 8 bits, so a half step below
      // would let alpha 0 pass a test for 1.
      static constexpr GLenum kFuncs[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
      GLenum func =
          s.alphaFunc >= cmp::Never && s.alphaFunc <= cmp::Always ? kFuncs[s.alphaFunc - 1] : GL_ALWAYS;
      sent_->alphaFunc(func, s.alphaRef);
    }
    // Counter-clockwise on screen by default.
    sent_->enable(SentState::kCullFace, s.cullMode != cull::None);
    if (s.cullMode != cull::None) sent_->cullFace(s.cullMode == cull::Ccw ? GL_BACK : GL_FRONT);
    sent_->enable(SentState::kDither, s.dither);

    const auto* store = s.texture != nullptr ? static_cast<GlTextureStore*>(s.texture->store()) : nullptr;
    const bool textured = store != nullptr && store->name != 0;
    sent_->enable(SentState::kTexture2D, textured);
    if (textured) {
      sent_->texture(store->name);
      auto* st = const_cast<GlTextureStore*>(store);
      GLint mag = s.magFilter == filter::Linear ? GL_LINEAR : GL_NEAREST;
      GLint min = s.minFilter == filter::Linear ? GL_LINEAR : GL_NEAREST;
      GLint ws = glAddress(s.addressU), wt = glAddress(s.addressV);
      if (st->magFilter != mag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, st->magFilter = mag);
      if (st->minFilter != min) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, st->minFilter = min);
      if (st->wrapS != ws) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, st->wrapS = ws);
      if (st->wrapT != wt) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, st->wrapT = wt);
      sent_->combine(s.colourFromTexture, s.alphaFromTexture);
    }

    // GL reads colours as R, G, B, A bytes; ours are 0xAARRGGBB words.
    scratch_.assign(vertices, vertices + count);
    for (Vertex& v : scratch_) {
      uint32_t c = v.colour;
      v.colour = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    }
    sent_->arrays(scratch_.data());
    glDrawArrays(s.lines ? GL_LINES : GL_TRIANGLES, 0, static_cast<GLsizei>(count));
  }

 private:
  void bindTarget() {
    if (direct_) {
      int dw = 0, dh = 0;
      SDL_GL_GetDrawableSize(window_, &dw, &dh);
      if (dw != width || dh != height) leaveWindow();
    }
    sent_->framebuffer(direct_ ? 0 : fbo_);
  }

  // The window changed size (between frames, when its events are read): what this frame drew
  // there so far, at the bottom left where the draws put it, goes on in the framebuffer object.
  void leaveWindow() {
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    direct_ = false;
    sent_->forget();
  }

  // Where in the destination the picture shows more than the cleared colour: the drawn pixels
  // with the one-pixel reach of the scaling filter each side, in the destination's pixels.
  Rect pictureOf(const Rect& drawn, const Rect& dest) const {
    if (drawn.width() <= 0 || drawn.height() <= 0) return {};
    const double sx = static_cast<double>(dest.width()) / width,
                 sy = static_cast<double>(dest.height()) / height;
    auto at = [](double v, int32_t lo, int32_t hi) {
      return static_cast<int32_t>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    return {at(dest.left + std::floor((drawn.left - 1) * sx), dest.left, dest.right),
            at(dest.top + std::floor((drawn.top - 1) * sy), dest.top, dest.bottom),
            at(dest.left + std::ceil((drawn.right + 1) * sx), dest.left, dest.right),
            at(dest.top + std::ceil((drawn.bottom + 1) * sy), dest.top, dest.bottom)};
  }

  static Rect intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  }

  // Anything that may have spoilt what the window shows.
  static int watch(void* self, SDL_Event* e) {
    auto* t = static_cast<GlTarget*>(self);
    if (e->type == SDL_WINDOWEVENT && e->window.windowID == SDL_GetWindowID(t->window_) &&
        e->window.event != SDL_WINDOWEVENT_MOVED && e->window.event != SDL_WINDOWEVENT_ENTER &&
        e->window.event != SDL_WINDOWEVENT_LEAVE)
      ++t->exposures_;
    return 0;
  }

  // Clears the rectangle (rows from the top) of the bound target of the height to the colour.
  static void clearRect(const Rect& r, int targetHeight, uint32_t argb) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, targetHeight - r.bottom, r.width(), r.height());
    glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                 static_cast<float>(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  // The picture as one textured quad over the destination, drawn only inside `part`: the software
  // driver's scaled blit costs several times the sampling it needs.
  void drawPicture(const Rect& dest, const Rect& part, int dh, bool scaled) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(part.left, dh - part.bottom, part.width(), part.height());
    glViewport(dest.left, dh - dest.bottom, dest.width(), dest.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, colour_);
    const GLint f = scaled ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glEnd();
    glDisable(GL_SCISSOR_TEST);
  }

  // The bars around a letterboxed picture, black; what the picture covers is drawn over anyway.
  static void clearOutside(const Rect& dest, int dw, int dh) {
    const Rect bars[] = {{0, 0, dw, dest.top},
                         {0, dest.bottom, dw, dh},
                         {0, dest.top, dest.left, dest.bottom},
                         {dest.right, dest.top, dw, dest.bottom}};
    glClearColor(0, 0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    for (const Rect& b : bars) {
      if (b.width() <= 0 || b.height() <= 0) continue;
      glScissor(b.left, dh - b.bottom, b.width(), b.height());
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  }

  SDL_Window* window_;
  SentState* sent_;
  GLuint fbo_ = 0, colour_ = 0;
  bool direct_ = false;  // drawing into the window's own back buffer
  // Outside `drawn_` the target holds the colour of its last full clear; `changed_` has changed
  // since the last present.
  uint32_t clearColour_ = 0xFF000000;
  Rect drawn_, changed_;
  PartCopy copyPart_;
  uint32_t exposures_ = 0, exposuresShown_ = ~0u;  // the window's disturbances, and at the last picture
  Rect shownDest_;
  bool windowHolds8Bits_ = false;
  int swapInterval_ = -1;
  std::vector<Vertex> scratch_;
};

class GlBackend : public Backend {
 public:
  GlBackend(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    maxTexture_ = std::clamp<GLint>(max, 64, 2048);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    SDL_GL_SetSwapInterval(0);
  }
  ~GlBackend() override { SDL_GL_DeleteContext(context_); }

  std::unique_ptr<Target> createTarget(int32_t w, int32_t h) override {
    return std::make_unique<GlTarget>(w, h, window_, &sent_);
  }
  std::unique_ptr<TextureStore> createTextureStore(const Texture& t) override {
    return std::make_unique<GlTextureStore>(t, &sent_);
  }
  std::vector<DisplayMode> modes() override {
    std::vector<DisplayMode> out;
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) == 0)
        out.push_back({m.w, m.h, static_cast<int32_t>(SDL_BYTESPERPIXEL(m.format) * 8)});
    }
    SDL_DisplayMode desktop;
    if (out.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0)
      out.push_back({desktop.w, desktop.h, static_cast<int32_t>(SDL_BYTESPERPIXEL(desktop.format) * 8)});
    return out;
  }
  void describe(std::string* description, std::string* driver) override {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    *description = std::string("OpenGL ") + (renderer != nullptr ? renderer : "device");
    const char* video = SDL_GetCurrentVideoDriver();
    *driver = video != nullptr ? video : "sdl";
  }
  int32_t maxTextureSize() const override { return maxTexture_; }
  void setFullScreen(Window*, bool fullScreen) override {
    SDL_DisplayMode desktop;
    if (fullScreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      // Without a window manager the full-screen request alone leaves the window as it was.
      SDL_SetWindowPosition(window_, 0, 0);
      SDL_SetWindowSize(window_, desktop.w, desktop.h);
    }
    SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  bool hasGamma() const override { return true; }
  Result setGammaRamp(const uint16_t r[256], const uint16_t g[256], const uint16_t b[256]) override {
    return SDL_SetWindowGammaRamp(window_, r, g, b) == 0 ? kOk : kErrGeneric;
  }
  void drawableSize(int32_t* w, int32_t* h) const override { SDL_GL_GetDrawableSize(window_, w, h); }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  SentState sent_;
  int32_t maxTexture_ = 2048;
};

// The driver libraries that the context brought in stay loaded until the process ends: their
// allocations live that long anyway, and the leak check at exit can still name them by library
// instead of finding them in unmapped code.
void keepDriverLoaded() {
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* names) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
          static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  for (const std::string& name : loaded) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

std::unique_ptr<Backend> createGlBackend(Window* window, std::string* error) {
  auto* sdlWindow = static_cast<SDL_Window*>(window->nativeHandle());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
  if (context == nullptr) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(sdlWindow, context);
  keepDriverLoaded();
  if (!gl.load()) {
    *error = "no framebuffer objects";
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  return std::make_unique<GlBackend>(sdlWindow, context);
}

}  // namespace plat::gfx::detail
