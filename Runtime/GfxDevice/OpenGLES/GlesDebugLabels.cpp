/*
 * Passes debug names for GL objects to the driver through glLabelObjectEXT. The setters choose the
 * object type and leave out what has nothing to label, and Label then makes the shared checks, so
 * callers need no test of their own. Textures arrive as engine ids and are turned into GL names by
 * a lookup that has to be installed beforehand.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesDebugLabels.h"

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

namespace
{
GlesTextureNameLookup gTextureNameLookup = nullptr;

// The capability pointer is null until the first probe stage has run, which counts as no label
// support.
bool LabelsEnabled()
{
    return gGraphicsCapsGLES != nullptr && gGraphicsCapsGLES->hasDebugLabels;
}

void Label(GLenum type, GLuint object, const char* label)
{
    if (!LabelsEnabled() || gGlesExt.glLabelObjectEXT == nullptr || label == nullptr)
    {
        return;
    }
    // Length 0: the label is a terminated string.
    gGlesExt.glLabelObjectEXT(type, object, 0, label);
}

uint32_t TextureName(int32_t textureId)
{
    return gTextureNameLookup != nullptr ? gTextureNameLookup(textureId) : 0;
}
} // namespace

void SetGlesTextureNameLookup(GlesTextureNameLookup lookup)
{
    gTextureNameLookup = lookup;
}

void SetTextureDebugLabelGLES(int32_t textureId, const char* label)
{
    // Label tests this too; testing here first saves the texture id lookup when labels are off.
    if (LabelsEnabled())
    {
        Label(GL_TEXTURE, TextureName(textureId), label);
    }
}

void SetRenderSurfaceDebugLabelGLES(bool noStorage, int32_t textureId, uint32_t renderbuffer, const char* label)
{
    if (!LabelsEnabled() || noStorage)
    {
        return;
    }
    if (textureId != 0)
    {
        Label(GL_TEXTURE, TextureName(textureId), label);
    }
    else
    {
        Label(GL_RENDERBUFFER, renderbuffer, label);
    }
}

void SetBufferDebugLabelGLES(uint32_t buffer, const char* label)
{
    if (buffer != 0)
    {
        Label(GL_BUFFER_OBJECT_EXT, buffer, label);
    }
}

void SetProgramDebugLabelGLES(uint32_t program, const char* label)
{
    if (program != 0)
    {
        Label(GL_PROGRAM_OBJECT_EXT, program, label);
    }
}

void SetFramebufferDebugLabelGLES(uint32_t framebuffer, const char* label)
{
    Label(GL_FRAMEBUFFER, framebuffer, label);
}
