// Preloaded into the frame benchmark's game cases: counts the calls that reach OpenGL's own entry
// points (state, matrices, textures, vertex arrays, draws, clears, reads), so that each case
// reports its GL calls per frame beside its processor time, a figure that a loaded machine does not
// blur. The framebuffer calls that the back end looks up at run time pass by uncounted.
#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdint>

namespace {
uint64_t calls = 0;  // the game calls GL from its main thread alone
}

// Found by the benchmark with dlsym: absent, the case runs without the count.
extern "C" uint64_t vq4GlCalls() {
  return calls;
}

#define VQ4_COUNTED(name, params, args)                                            \
  extern "C" void name params {                                                    \
    static auto* real = reinterpret_cast<void(*) params>(dlsym(RTLD_NEXT, #name)); \
    ++calls;                                                                       \
    real args;                                                                     \
  }

VQ4_COUNTED(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
VQ4_COUNTED(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
VQ4_COUNTED(glMatrixMode, (GLenum mode), (mode))
VQ4_COUNTED(glLoadMatrixf, (const GLfloat* m), (m))
VQ4_COUNTED(glLoadIdentity, (), ())
VQ4_COUNTED(glEnable, (GLenum cap), (cap))
VQ4_COUNTED(glDisable, (GLenum cap), (cap))
VQ4_COUNTED(glBlendFunc, (GLenum src, GLenum dest), (src, dest))
VQ4_COUNTED(glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
VQ4_COUNTED(glFrontFace, (GLenum mode), (mode))
VQ4_COUNTED(glCullFace, (GLenum mode), (mode))
VQ4_COUNTED(glBindTexture, (GLenum target, GLuint texture), (target, texture))
VQ4_COUNTED(glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value))
VQ4_COUNTED(glTexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value))
VQ4_COUNTED(glEnableClientState, (GLenum array), (array))
VQ4_COUNTED(glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p),
            (size, type, stride, p))
VQ4_COUNTED(glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p),
            (size, type, stride, p))
VQ4_COUNTED(glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p),
            (size, type, stride, p))
VQ4_COUNTED(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
VQ4_COUNTED(glClear, (GLbitfield mask), (mask))
VQ4_COUNTED(glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
VQ4_COUNTED(glPixelStorei, (GLenum name, GLint value), (name, value))
VQ4_COUNTED(glTexSubImage2D,
            (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
             const GLvoid* pixels),
            (target, level, x, y, w, h, format, type, pixels))
VQ4_COUNTED(glReadPixels,
            (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels),
            (x, y, w, h, format, type, pixels))
VQ4_COUNTED(glDrawPixels, (GLsizei w, GLsizei h, GLenum format, GLenum type, const GLvoid* pixels),
            (w, h, format, type, pixels))
VQ4_COUNTED(glBegin, (GLenum mode), (mode))
VQ4_COUNTED(glEnd, (), ())
VQ4_COUNTED(glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
VQ4_COUNTED(glVertex2f, (GLfloat x, GLfloat y), (x, y))
