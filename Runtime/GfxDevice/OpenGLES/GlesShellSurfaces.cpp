/*
 * Wraps GL textures, renderbuffers and framebuffers the shell made in the device's surface
 * records, so that engine code can render into them and sample them. Creating a surface fills a
 * record and ties its texture ID to the shell's GL texture; registering a framebuffer or setting
 * the back buffer then hands such records on to the render-target state. The back-end object has
 * no fields: it works on the records, the texture ID map and the device's render-target state.
 * Calls that need the device test for it first and do nothing while there is none.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesShellSurfaces.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderSurfaces.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderTargets.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/ShellSurfaceBackend.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <algorithm>

namespace
{
// The cast is unchecked: a surface passed to this back-end must be a GlesSurfaceRecord. Null stays
// null, which the create calls use to ask for a new record.
GlesSurfaceRecord* AsGles(RenderSurfaceBase* surface)
{
    return static_cast<GlesSurfaceRecord*>(surface);
}

GlesSurfaceRequest RequestFor(const VorlaSurfaceDesc& desc, bool backBuffer)
{
    GlesSurfaceRequest request;
    request.width = int32_t(desc.width);
    request.height = int32_t(desc.height);
    // A description with 0 samples counts as single-sampled, so 0 becomes 1 while 4 stays 4.
    request.samples = std::max(desc.samples, 1);
    request.backBuffer = backBuffer;
    return request;
}

// Puts a GL switch back as it was for the scope.
class SavedCapability
{
public:
    explicit SavedCapability(GLenum capability)
        : m_Capability(capability)
    {
        GLint enabled = 0;
        // Reads and changes GL directly, past the device's state cache. The switch must therefore
        // be back at its old value when the scope ends, or the cache would hold a value GL no
        // longer has.
        gGles.glGetIntegerv(capability, &enabled);
        m_Enabled = enabled != 0;
        gGles.glDisable(capability);
    }

    ~SavedCapability()
    {
        if (m_Enabled)
        {
            gGles.glEnable(m_Capability);
        }
    }

    SavedCapability(const SavedCapability&) = delete;
    SavedCapability& operator=(const SavedCapability&) = delete;

private:
    GLenum m_Capability;
    bool m_Enabled = false;
};

class GlesShellSurfaces final : public ShellSurfaceBackend
{
public:
    RenderSurfaceBase* CreateColorSurface(RenderSurfaceBase* surface, bool backBuffer, const ShellColorObjects& objects,
                                          const VorlaSurfaceDesc& desc) override
    {
        GlesSurfaceRecord* record = AsGles(surface);
        // A record that is filled again keeps its texture ID, so holders of that ID go on to see
        // the new GL texture. With ID 7 and a new GL texture 12, the Register call below makes 7
        // stand for 12.
        const TextureID keptTexture = record != nullptr ? record->textureID : 0;
        record = InitSurfaceRecord(record, true, 2, keptTexture, objects.glRenderbuffer, objects.glFormat, 0,
                                   RequestFor(desc, backBuffer));
        if (objects.glTexture != 0)
        {
            if (record->textureID != 0)
            {
                GetTextureIdMap().Register(record->textureID, objects.glTexture);
            }
            else
            {
                AttachNativeTexture(record, objects.glTexture);
            }
            // With a texture given, the texture is the surface's storage, so the renderbuffer
            // passed to InitSurfaceRecord is taken out again.
            record->renderbuffer = 0;
        }
        else if (record->textureID != 0)
        {
            // The surface has changed from a texture to a renderbuffer: its old ID must leave the
            // map, or it would still lead to the former GL texture.
            GetTextureIdMap().Unregister(record->textureID);
            record->textureID = 0;
        }
        return record;
    }

    RenderSurfaceBase* CreateDepthSurface(RenderSurfaceBase* surface, bool backBuffer, uint32_t glRenderbuffer,
                                          uint32_t glFormat, const VorlaSurfaceDesc& desc) override
    {
        // Renderbuffer 0 means that the shell has no depth buffer here; the flag marks the record
        // as one without storage instead of failing the call.
        const uint32_t flags = glRenderbuffer == 0 ? kGlesSurfaceNoStorage : 0;
        return InitSurfaceRecord(AsGles(surface), false, 2, 0, glRenderbuffer, glFormat, flags,
                                 RequestFor(desc, backBuffer));
    }

    void DestroySurface(RenderSurfaceBase* surface) override
    {
        GlesSurfaceRecord* record = AsGles(surface);
        if (record == nullptr)
        {
            return;
        }
        // The GL objects are the shell's; only the device's name for a wrapped texture goes with the record.
        if (record->textureID != 0)
        {
            GetTextureIdMap().Unregister(record->textureID);
        }
        FreeSurfaceRecord(record);
    }

    void RegisterFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer) override
    {
        RegisterFramebufferForSurfaces(AsGles(color), AsGles(depth), framebuffer);
    }

    void SetBackbuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        SetBackBufferSurfacesGLES(AsGles(color), AsGles(depth));
    }

    void BindSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        if (HasGfxDevice())
        {
            GetGfxDevice().SetRenderTargets(SurfacePairBinding(color, depth));
        }
    }

    void BlitToScreen(const ShellColorObjects& source, int width, int height, int screenWidth,
                      int screenHeight) override
    {
        GlesRenderTargetState* targets = GetGlesRenderTargets();
        if (targets == nullptr || source.glTexture == 0 || gGles.glBlitFramebuffer == nullptr)
        {
            return;
        }
        const float transparent[4] = {0, 0, 0, 0};
        // The clear goes through the device and comes before the direct GL calls below, while the
        // device's own bindings are still in place.
        GetGfxDevice().Clear(kClearColor, transparent, 1.0f, 0);
        // A blit is cut by the scissor, which the device may have left on.
        const SavedCapability scissor(GL_SCISSOR_TEST);

        GLuint framebuffer = 0;
        gGles.glGenFramebuffers(1, &framebuffer);
        // Binds the read side alone, so the blit still draws into the framebuffer that was bound
        // for drawing.
        gGles.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        gGles.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.glTexture, 0);
        gGles.glBlitFramebuffer(0, 0, width, height, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // Deleting a bound framebuffer sets that binding back to 0, so the bound targets have to
        // be bound again afterwards.
        gGles.glDeleteFramebuffers(1, &framebuffer);
        targets->RebindBoundTargets();
    }

    void RebindTargets() override
    {
        if (GlesRenderTargetState* targets = GetGlesRenderTargets())
        {
            targets->RebindBoundTargets();
        }
    }

    void FinishWork() override
    {
        if (gGles.glFinish != nullptr && GetGlesRenderTargets() != nullptr)
        {
            gGles.glFinish();
        }
    }

    bool HasExtension(const char* name) const override { return name != nullptr && QueryGLExtension(name); }

    void* GetContext() const override { return GetMainGLESContext(); }

    void RoutePresent(void (*present)()) override { SetGLESPresentHook(present); }
};
} // namespace

// The static is built at the first call and the same object is returned from then on.
ShellSurfaceBackend& GetGlesShellSurfaces()
{
    static GlesShellSurfaces backend;
    return backend;
}
