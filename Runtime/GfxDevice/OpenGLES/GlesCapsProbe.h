#pragma once

#include <cstdint>

struct GfxDeviceCaps;
struct GlesFunctionTable;
struct GlesExtensionTable;

// Asking the current GL context what it is and what it can do, into the capability record. Runs on
// the thread that holds the context, while the OpenGL ES device is created; the renderer is 8
// (OpenGL ES 2.0) or 11 (OpenGL ES 3.0).

// First stage, once the core entries are bound: strings, limits, GPU families, the debug extensions
// and the driver summary on the console; points gGraphicsCapsGLES at the record's section.
void ProbeCapsCommonGLES(int renderer, GfxDeviceCaps& caps);
// The version-specific entries (94 to 129 and extension entries 4 and 5) and the flags they decide,
// including the choice of multisampling extension.
void InitGlesExtensions20(GfxDeviceCaps& caps, GlesFunctionTable& table, GlesExtensionTable& extensions);
void InitGlesFunctionTable30(GfxDeviceCaps& caps, GlesFunctionTable& table, GlesExtensionTable& extensions);
// Second stage: texture-format and render-texture-format support.
void ProbeTextureFormatsGLES(int renderer, GfxDeviceCaps& caps);
// The version limits, run by device creation once the table is built.
void ProbeCapsGLES20(GfxDeviceCaps& caps);
void ProbeCapsGLES30(GfxDeviceCaps& caps);

// Whether a 16 x 16 texture of the render-texture format makes a complete framebuffer.
bool IsRenderTextureFormatRenderable(int renderTextureFormat);
// Where the text (of `length` characters, not necessarily terminated) first occurs in the probed
// renderer string, case-sensitive; -1 when it does not.
int FindInRendererString(const char* text, int length);

// Whether the context advertises the extension as a whole word. The extension string is fetched once
// and kept; while the context gives none, every query is false and the next one fetches again.
bool QueryGLExtension(const char* name);
// Drops the kept extension string, so the next query fetches it from the current context again.
void ForgetGLExtensionString();
