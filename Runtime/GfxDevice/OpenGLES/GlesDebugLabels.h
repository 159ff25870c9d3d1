#pragma once

#include <cstdint>

// Debug labels on GL objects; each does nothing unless the probed capabilities report label support.
// Labels are terminated strings.

// Finds a texture's GL name by its engine texture id (0 when not registered); installed by the
// device's texture-id map.
using GlesTextureNameLookup = uint32_t (*)(int32_t textureId);
void SetGlesTextureNameLookup(GlesTextureNameLookup lookup);

void SetTextureDebugLabelGLES(int32_t textureId, const char* label);
// A surface without storage of its own is skipped; one with a texture id is labelled as its texture,
// any other as its renderbuffer.
void SetRenderSurfaceDebugLabelGLES(bool noStorage, int32_t textureId, uint32_t renderbuffer, const char* label);
// The GL buffer currently backing an index or vertex buffer; 0 (none yet) is left unlabelled.
void SetBufferDebugLabelGLES(uint32_t buffer, const char* label);
// A program whose GL name is 0 is skipped.
void SetProgramDebugLabelGLES(uint32_t program, const char* label);
void SetFramebufferDebugLabelGLES(uint32_t framebuffer, const char* label);
