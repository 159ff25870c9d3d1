/*
 * Turns requested sets of render surfaces into GL framebuffers and switches to them lazily.
 * Setting targets records the request, resets viewport and scissor, and finds or builds a
 * framebuffer in a cache keyed by the set. The switch waits for ApplyPendingRenderTargets, which
 * also settles the load marks and generates the mips of the colour surface just left. Between the
 * two steps m_Requested and m_Bound may differ, and m_IsBound tells whether GL has caught up.
 * Cache keys hold raw surface pointers, so a surface must pass through ForgetSurface before its
 * record is freed.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesRenderTargets.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureUpload.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// Set by the constructor and cleared by the destructor; the free functions at the end of the file
// do nothing while it is null.
GlesRenderTargetState* gGlesRenderTargets = nullptr;

const GfxDeviceCapsGLES& TargetsCapsGLES()
{
    return GetGraphicsCaps().gles;
}

// Bounds each loop over the colour array: a count of -2 gives 0, and one above
// kMaxColorRenderTargets gives that maximum, so no index leaves the array.
int TargetsColorCount(const RenderTargetBinding& setup)
{
    return std::clamp(setup.colorCount, 0, kMaxColorRenderTargets);
}

// Compares pointers, not contents. Pass a real surface: null would equal the depth of a set that
// has none.
bool TargetsHoldSurface(const RenderTargetBinding& setup, const RenderSurfaceBase* surface)
{
    if (setup.depth == surface)
    {
        return true;
    }
    const int count = TargetsColorCount(setup);
    return std::find(setup.color, setup.color + count, surface) != setup.color + count;
}

// Returns 0 for a null surface, for one without a texture id, and for an id mapped to 0. Callers
// take 0 as the sign to use the renderbuffer instead.
uint32_t TargetsGLTexture(const GlesSurfaceRecord* surface)
{
    return surface != nullptr && surface->textureID != 0 ? GetTextureIdMap().Lookup(surface->textureID) : 0;
}

// Asks GL instead of using m_BoundFramebuffer, so that a caller can restore whatever is really
// bound, even when the two differ.
GLint TargetsCurrentFramebuffer()
{
    GLint framebuffer = 0;
    gGles.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer;
}

// The debug label of a surface's texture or renderbuffer; empty when it has none.
std::string TargetsSurfaceLabel(const GlesSurfaceRecord& surface)
{
    const uint32_t texture = TargetsGLTexture(&surface);
    const GLenum type = texture != 0 ? GLenum(GL_TEXTURE) : GLenum(GL_RENDERBUFFER);
    const uint32_t name = texture != 0 ? texture : surface.renderbuffer;
    char label[256] = {};
    GLsizei length = 0;
    if (name != 0)
    {
        gGlesExt.glGetObjectLabelEXT(type, name, GLsizei(sizeof(label)), &length, label);
    }
    // The length is clamped to 0..255 for the 256-byte buffer, so a longer reported length cannot
    // read past its end. With no GL name the length stays 0 and the string is empty.
    return std::string(label, size_t(std::clamp<GLsizei>(length, 0, GLsizei(sizeof(label) - 1))));
}

// Gives the framebuffer the label of its surfaces when they all share one. Colour and depth both
// labelled "Shadow" give "Shadow"; a depth surface without a label yields an empty string, which
// differs, so the framebuffer stays unlabelled.
void TargetsLabelFramebuffer(const RenderTargetBinding& setup, uint32_t framebuffer)
{
    if (!TargetsCapsGLES().hasDebugLabels || gGlesExt.glGetObjectLabelEXT == nullptr ||
        gGlesExt.glLabelObjectEXT == nullptr)
    {
        return;
    }
    std::string first;
    bool any = false;
    bool same = true;
    const auto take = [&](const GlesSurfaceRecord* surface)
    {
        // Surfaces without storage have no GL object to carry a label, so they must not count as a
        // mismatch.
        if (surface == nullptr || surface->noStorage)
        {
            return;
        }
        const std::string label = TargetsSurfaceLabel(*surface);
        if (!any)
        {
            first = label;
            any = true;
        }
        else if (label != first)
        {
            same = false;
        }
    };
    for (int i = 0; i < TargetsColorCount(setup); ++i)
    {
        take(static_cast<const GlesSurfaceRecord*>(setup.color[i]));
    }
    take(static_cast<const GlesSurfaceRecord*>(setup.depth));
    if (any && same && !first.empty())
    {
        // A length of 0 tells the extension that the string is null-terminated.
        gGlesExt.glLabelObjectEXT(GL_FRAMEBUFFER, framebuffer, 0, first.c_str());
    }
}
} // namespace

// Orders sets lexicographically by colour count, colours, depth, mip level and cube face. Load and
// discard marks are left out on purpose of the key: the same surfaces with other marks must find
// the same framebuffer. A field that changes what gets attached has to be compared here, or two
// different sets would share one framebuffer.
bool RenderTargetSetLessGLES::operator()(const RenderTargetBinding& a, const RenderTargetBinding& b) const
{
    // std::less gives a total order over unrelated pointers, which the built-in < does not promise
    // and the map depends on.
    const std::less<const RenderSurfaceBase*> less;
    if (a.colorCount != b.colorCount)
    {
        return a.colorCount < b.colorCount;
    }
    for (int i = 0; i < TargetsColorCount(a); ++i)
    {
        if (a.color[i] != b.color[i])
        {
            return less(a.color[i], b.color[i]);
        }
    }
    if (a.depth != b.depth)
    {
        return less(a.depth, b.depth);
    }
    if (a.mipLevel != b.mipLevel)
    {
        return a.mipLevel < b.mipLevel;
    }
    return a.cubeFace < b.cubeFace;
}

// Framebuffer 0 is a valid entry, used for the back buffer, so a result of 0 alone does not mean a
// miss; `found` tells the two apart.
uint32_t FramebufferCacheGLES::Find(const RenderTargetBinding& setup, bool* found) const
{
    const auto entry = m_Map.find(setup);
    if (found != nullptr)
    {
        *found = entry != m_Map.end();
    }
    return entry != m_Map.end() ? entry->second : 0;
}

// Removes the entries only and leaves their GL framebuffers alive. ForgetSurface is the path that
// deletes the names as well.
void FramebufferCacheGLES::Drop(const RenderSurfaceBase* surface)
{
    std::erase_if(m_Map, [surface](const Map::value_type& entry) { return TargetsHoldSurface(entry.first, surface); });
}

GlesRenderTargetState* GetGlesRenderTargets()
{
    return gGlesRenderTargets;
}

// Starts with the back buffer both requested and bound, matching a context whose current
// framebuffer is 0. Without a platform the size stays 0 by 0.
GlesRenderTargetState::GlesRenderTargetState(GfxDeviceGLES& device)
    : m_Device(device)
{
    int width = 0;
    int height = 0;
    if (GLESPlatform* platform = GetGLESPlatform())
    {
        platform->GetTargetSize(width, height);
    }
    for (GlesSurfaceRecord* surface : {&m_BackColor, &m_BackDepth})
    {
        surface->width = width;
        surface->height = height;
        surface->samples = 1;
        surface->backBuffer = true;
    }
    m_BackColor.colorSurface = true;
    m_BackColor.format = kGlesRTFormatARGB32;
    m_BackDepth.colorSurface = false;
    m_BackBufferSet.color[0] = &m_BackColor;
    m_BackBufferSet.depth = &m_BackDepth;
    m_BackBufferSet.colorCount = 1;
    // Must follow the filling of m_BackBufferSet, whose surfaces form the key. From then on a
    // lookup of the back buffer finds 0 and never generates a framebuffer for it.
    EnterBackBufferSet();
    m_Requested = m_BackBufferSet;
    m_Bound = m_BackBufferSet;
    m_IsBound = true;
    m_Viewport[2] = m_Scissor[2] = width;
    m_Viewport[3] = m_Scissor[3] = height;
    gGlesRenderTargets = this;
}

GlesRenderTargetState::~GlesRenderTargetState()
{
    // A newer state may have taken the pointer over; it must not be cleared by the older one's
    // destruction.
    if (gGlesRenderTargets == this)
    {
        gGlesRenderTargets = nullptr;
    }
}

void GlesRenderTargetState::EnterBackBufferSet()
{
    m_Cache.Enter(m_BackBufferSet, 0);
}

// Asking for the targets already requested returns early, so the viewport, the scissor and any
// recorded discards stay as they are and the change is not counted.
void GlesRenderTargetState::SetRenderTargets(const RenderTargetBinding& setup)
{
    if (setup.SameTargets(m_Requested))
    {
        return;
    }
    m_Device.GetFrameStats().m_Draw.renderTargetChanges += 1;
    RequestSet(setup);
}

// Records a new set without binding it. Unlike SetRenderTargets it does not compare with the
// current request, so BeginFrame can use it to start again on the same back buffer.
void GlesRenderTargetState::RequestSet(const RenderTargetBinding& setup)
{
    // Has to run while the old framebuffer is still bound, because invalidation acts on the
    // current binding. This is where the marks left by DiscardContents take effect.
    DiscardAttachments(m_Bound.colorDiscard, m_Bound.depthDiscard != 0);
    m_Requested = setup;
    m_IsBound = false;
    const RenderSurfaceBase* first = setup.color[0];
    const int32_t width = first != nullptr ? first->width : 0;
    const int32_t height = first != nullptr ? first->height : 0;
    // Each new set begins with viewport and scissor covering its first colour surface: 512 by 256
    // gives {0, 0, 512, 256}. A caller's own rectangle must therefore be set after the targets. A
    // colour surface without storage still supplies its size here.
    const int32_t full[4] = {0, 0, width, height};
    std::memcpy(m_Viewport, full, sizeof(full));
    std::memcpy(m_Scissor, full, sizeof(full));
    m_RequestedFramebuffer = GetOrCreateFramebuffer(setup);
}

// Returns the cached framebuffer of a set or builds and caches one. The previous GL binding is
// restored before returning, so it can be called in the middle of rendering, as
// ResolveColorSurface does.
uint32_t GlesRenderTargetState::GetOrCreateFramebuffer(const RenderTargetBinding& setup)
{
    bool found = false;
    const uint32_t cached = m_Cache.Find(setup, &found);
    if (found)
    {
        return cached;
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    GLuint framebuffer = 0;
    gGles.glGenFramebuffers(1, &framebuffer);
    const GLint previous = TargetsCurrentFramebuffer();
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    for (int i = 0; i < TargetsColorCount(setup); ++i)
    {
        const GlesSurfaceRecord* surface = static_cast<const GlesSurfaceRecord*>(setup.color[i]);
        if (surface == nullptr)
        {
            continue;
        }
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + GLenum(i);
        const uint32_t texture = TargetsGLTexture(surface);
        // Both a texture and a known internal format are needed for a texture attachment;
        // otherwise the renderbuffer is attached, and its name is 0 for a surface without storage,
        // which leaves the point empty.
        if (texture != 0 && surface->internalFormat != 0)
        {
            if (surface->dimension == kGlesTexDimCube)
            {
                // GL numbers the six cube faces consecutively from positive X, so face 3 becomes
                // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, the negative Y face. Clamping keeps the sum
                // within those six targets.
                const int face = std::clamp(setup.cubeFace, 0, 5);
                gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face),
                                             texture, setup.mipLevel);
            }
            else if (surface->samples > 1 && TargetsCapsGLES().hasMultisampledRenderToTexture &&
                     gGlesExt.glFramebufferTexture2DMultisample != nullptr)
            {
                // Attaches a single-sample texture that is rendered with several samples and
                // resolved implicitly, so no separate multisampled renderbuffer is needed.
                gGlesExt.glFramebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture,
                                                           setup.mipLevel, surface->samples);
            }
            else
            {
                gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, setup.mipLevel);
            }
        }
        else
        {
            gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface->renderbuffer);
        }
    }

    if (const GlesSurfaceRecord* depth = static_cast<const GlesSurfaceRecord*>(setup.depth))
    {
        const bool packed = IsPackedDepthStencilFormatGLES(depth->internalFormat);
        const uint32_t texture = TargetsGLTexture(depth);
        if (texture != 0)
        {
            gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            // The stencil point shares the depth texture only for a packed format; otherwise 0 is
            // attached, since a depth-only image is not valid as a stencil attachment.
            const bool stencil = caps.hasDepthStencilTexture && packed;
            gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, stencil ? texture : 0,
                                         0);
        }
        else
        {
            gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                            packed ? depth->renderbuffer : 0);
        }
    }

    // An incomplete framebuffer is still cached and used; drawing into it does nothing.
    (void)gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    TargetsLabelFramebuffer(setup, framebuffer);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // Entered under the set's surface pointers; the entry stays until a surface is forgotten or
    // the cache is cleared.
    m_Cache.Enter(setup, framebuffer);
    return framebuffer;
}

// Makes the set current in GL. It takes m_RequestedFramebuffer without a lookup, so `setup` must
// be the set that RequestSet last recorded.
void GlesRenderTargetState::BindRenderTargets(const RenderTargetBinding& setup)
{
    m_Bound = setup;
    m_BoundFramebuffer = m_RequestedFramebuffer;
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, m_BoundFramebuffer);
    if (TargetsCapsGLES().hasDrawBuffers && gGles.glDrawBuffers != nullptr)
    {
        GLenum buffers[kMaxColorRenderTargets] = {};
        GLsizei count = 0;
        if (m_BoundFramebuffer != 0)
        {
            for (; count < TargetsColorCount(setup); ++count)
            {
                const GlesSurfaceRecord* surface = static_cast<const GlesSurfaceRecord*>(setup.color[count]);
                // Entry i may name only attachment i or GL_NONE. With three colours whose second
                // has no storage, the list is attachment 0, GL_NONE, attachment 2, so shader
                // outputs keep their positions.
                buffers[count] =
                    surface == nullptr || surface->noStorage ? GLenum(GL_NONE) : GL_COLOR_ATTACHMENT0 + GLenum(count);
            }
        }
        else if (TargetsCapsGLES().glesMajorVersion >= 3)
        {
            // The default framebuffer accepts GL_BACK as its single draw buffer, not colour
            // attachment names.
            buffers[0] = GL_BACK;
            count = 1;
        }
        if (count > 0)
        {
            gGles.glDrawBuffers(count, buffers);
        }
    }
    // Sent after the switch because rectangles set while the request was pending were only stored.
    SendViewport();
    SendScissor();
}

// Brings GL up to the last request and does nothing when it already is. Several requests in a row
// thus cost one bind, that of the last.
void GlesRenderTargetState::ApplyPendingRenderTargets()
{
    if (m_IsBound)
    {
        return;
    }
    // Read before BindRenderTargets overwrites m_Bound; the mip step below needs the surface being
    // left.
    GlesSurfaceRecord* previousColor = BoundColor();
    BindRenderTargets(m_Requested);

    const uint8_t colorMark = m_Bound.colorLoadAction[0];
    const uint8_t depthMark = m_Bound.depthLoadAction;
    if (colorMark != 0 || depthMark != 0)
    {
        const GfxDeviceCapsGLES& gles = TargetsCapsGLES();
        if (gles.useDiscardAtBind)
        {
            // Only the first colour carries a load mark here, so the remaining flags are
            // zero-initialised and those attachments are not discarded.
            const uint8_t colorFlags[kMaxColorRenderTargets] = {uint8_t(colorMark != 0 ? 1 : 0)};
            DiscardAttachments(colorFlags, depthMark != 0);
        }
        if (gles.clearAtBind)
        {
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            m_Device.ClearBuffersGLES(colorMark != 0, depthMark != 0, depthMark != 0, black, 0, 1.0f);
        }
        // The marks are used up by this bind. Left in place, a later rebind of the same set would
        // discard or clear what has been drawn since.
        m_Bound.colorLoadAction[0] = 0;
        m_Bound.depthLoadAction = 0;
        m_Requested.colorLoadAction[0] = 0;
        m_Requested.depthLoadAction = 0;
        for (RenderSurfaceBase* surface : {m_Bound.color[0], m_Bound.depth})
        {
            if (surface != nullptr)
            {
                surface->loadAction = 0;
            }
        }
    }

    // Rendering left a surface whose mips follow its contents: generate them once, now.
    const uint32_t mipFlags = kGlesSurfaceMipMaps | kGlesSurfaceGenerateMips;
    // Both flags must be set, and the colour surface must really change: switching only the depth,
    // or returning to the same colour, generates nothing yet.
    if (previousColor != nullptr && previousColor != BoundColor() && (previousColor->flags & mipFlags) == mipFlags)
    {
        const uint32_t texture = TargetsGLTexture(previousColor);
        if (texture != 0)
        {
            const uint32_t target = GetGlesTextureTarget(previousColor->dimension);
            BindSurfaceTextureGLES(target, texture);
            gGles.glGenerateMipmap(target);
        }
    }
    m_IsBound = true;
}

// Restores the framebuffer binding after other code has bound its own. Viewport and scissor are
// not resent, and the draw buffers need no resending because GL stores them with the framebuffer.
void GlesRenderTargetState::RebindBoundTargets()
{
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, m_BoundFramebuffer);
}

// Tells GL that the chosen attachments of the bound framebuffer need not be kept, which can spare
// a tiled GPU from writing them to memory. It acts on whatever GL has bound, while the names come
// from m_Bound, so the two must agree.
void GlesRenderTargetState::DiscardAttachments(const uint8_t colorFlags[kMaxColorRenderTargets], bool depth)
{
    if (!TargetsCapsGLES().hasDiscardFramebuffer || gGles.glInvalidateFramebuffer == nullptr)
    {
        return;
    }
    const bool system = m_BoundFramebuffer == 0;
    // Room for each colour plus depth and stencil. On framebuffer 7 with the first colour and
    // depth flagged, the list holds colour attachment 0, depth and stencil, so count is 3; on
    // framebuffer 0 GL requires GL_COLOR, GL_DEPTH and GL_STENCIL instead.
    GLenum attachments[kMaxColorRenderTargets + 2] = {};
    GLsizei count = 0;
    for (int i = 0; i < TargetsColorCount(m_Bound); ++i)
    {
        if (colorFlags[i] != 0)
        {
            attachments[count++] = system ? GLenum(GL_COLOR) : GL_COLOR_ATTACHMENT0 + GLenum(i);
        }
    }
    if (depth)
    {
        attachments[count++] = system ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        attachments[count++] = system ? GLenum(GL_STENCIL) : GLenum(GL_STENCIL_ATTACHMENT);
    }
    if (count > 0)
    {
        gGles.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
}

void GlesRenderTargetState::DiscardContents(RenderSurfaceRef& surface)
{
    if (surface == nullptr)
    {
        return;
    }
    // The load mark is set only on tiled GPUs, where loading old contents into tile memory costs
    // time; elsewhere the surface's mark is reset.
    surface->loadAction = GetGraphicsCaps().hasTiledGPU ? kGlesLoadDontCare : 0;
    if (!TargetsCapsGLES().hasDiscardFramebuffer)
    {
        return;
    }
    if (surface == m_Bound.color[0] && m_Requested.colorCount > 0)
    {
        // Only recorded here; RequestSet carries out the discard when rendering leaves the bound
        // set.
        m_Bound.colorDiscard[0] = 1;
    }
    else if (surface == m_Bound.depth)
    {
        m_Bound.depthDiscard = 1;
    }
}

// Copies a colour renderbuffer into the texture of another surface. Null, non-colour or
// storage-less arguments give a warning and no copy.
void GlesRenderTargetState::ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination)
{
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    GlesSurfaceRecord* from = static_cast<GlesSurfaceRecord*>(source);
    GlesSurfaceRecord* to = static_cast<GlesSurfaceRecord*>(destination);
    if (from->renderbuffer == 0 || TargetsGLTexture(to) == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    ApplyPendingRenderTargets();
    RenderTargetBinding single;
    single.color[0] = from;
    single.colorCount = 1;
    // The source is read through its own framebuffer, whatever is bound for rendering.
    ResolveFramebufferIntoSurface(GetOrCreateFramebuffer(single), to);
}

// Deletes each framebuffer that uses the surface and moves rendering off it. Must run while the
// record is still valid, since its pointer is compared and its fields may still be read by the
// switch.
void GlesRenderTargetState::ForgetSurface(const GlesSurfaceRecord* surface)
{
    if (surface == nullptr)
    {
        return;
    }
    FramebufferCacheGLES::Map& entries = m_Cache.Entries();
    for (auto entry = entries.begin(); entry != entries.end();)
    {
        const RenderTargetBinding& setup = entry->first;
        // Entries with name 0 are kept: framebuffer 0 belongs to the context and cannot be
        // deleted.
        if (!TargetsHoldSurface(setup, surface) || entry->second == 0)
        {
            ++entry;
            continue;
        }
        const GLint previous = TargetsCurrentFramebuffer();
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, entry->second);
        for (int i = 0; i < TargetsColorCount(setup); ++i)
        {
            gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(i), GL_TEXTURE_2D, 0, 0);
        }
        if (setup.depth != nullptr)
        {
            gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        // Restored before the deletion. If the previous binding was this very framebuffer, GL
        // falls back to 0 when it is deleted.
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        const GLuint names[1] = {entry->second};
        gGles.glDeleteFramebuffers(1, names);
        entry = entries.erase(entry);
    }

    // Requested and bound are tested apart, because a pending request can name other surfaces than
    // the set GL still renders to.
    const bool inRequested = TargetsHoldSurface(m_Requested, surface);
    const bool inBound = TargetsHoldSurface(m_Bound, surface);
    if (inBound)
    {
        // Its framebuffer is gone: nothing is left to discard, and GL now has framebuffer 0 or another.
        std::fill(std::begin(m_Bound.colorDiscard), std::end(m_Bound.colorDiscard), uint8_t(0));
        m_Bound.depthDiscard = 0;
        m_BoundFramebuffer = 0;
    }
    if (inRequested)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        RequestSet(m_BackBufferSet);
        // If the surface was only requested, the back buffer stays pending like any request. If it
        // was also bound, the switch is made now, so that m_Bound no longer points at it when the
        // caller frees it.
        if (inBound)
        {
            ApplyPendingRenderTargets();
        }
    }
    else if (inBound)
    {
        // The request is still valid, so it is applied at once, only to replace the bound set.
        m_IsBound = false;
        ApplyPendingRenderTargets();
    }
}

// Requests the back buffer with its old contents marked as not needed, which lets the first bind
// of the frame discard or clear instead of loading them.
void GlesRenderTargetState::BeginFrame()
{
    m_BackBufferSet.colorLoadAction[0] = kGlesLoadDontCare;
    m_BackBufferSet.depthLoadAction = kGlesLoadDontCare;
    m_BackColor.loadAction = kGlesLoadDontCare;
    m_BackDepth.loadAction = kGlesLoadDontCare;
    RequestSet(m_BackBufferSet);
}

// Depth and stencil of the back buffer are not shown, so they are dropped at the end of the frame;
// the colour flags stay zero because that image is still to be presented.
void GlesRenderTargetState::EndFrame()
{
    if (m_Bound.depth == &m_BackDepth)
    {
        const uint8_t none[kMaxColorRenderTargets] = {};
        DiscardAttachments(none, true);
    }
}

// For use after other code has changed GL state: the next apply binds again and resends both
// rectangles. The load marks are dropped first, since that rebind returns to contents already
// drawn and must not discard or clear them.
void GlesRenderTargetState::InvalidateState()
{
    m_IsBound = false;
    m_Requested.colorLoadAction[0] = 0;
    m_Requested.depthLoadAction = 0;
    m_ViewportKnown = false;
    m_ScissorKnown = false;
}

// Clears the cache without deleting any names, then enters the back buffer again, because its
// entry was cleared too.
void GlesRenderTargetState::ForgetFramebuffers()
{
    m_Cache.Clear();
    EnterBackBufferSet();
    // The names of the old context mean nothing now; rendering starts again on the back buffer.
    m_Requested = m_BackBufferSet;
    m_Bound = m_BackBufferSet;
    m_RequestedFramebuffer = 0;
    m_BoundFramebuffer = 0;
    m_IsBound = false;
}

// Skips the GL call when the same rectangle was sent last. m_ViewportKnown is false while GL's
// value is uncertain, which forces a send even if the stored copy matches.
void GlesRenderTargetState::SendViewport()
{
    if (m_ViewportKnown && std::memcmp(m_SentViewport, m_Viewport, sizeof(m_Viewport)) == 0)
    {
        return;
    }
    gGles.glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    std::memcpy(m_SentViewport, m_Viewport, sizeof(m_Viewport));
    m_ViewportKnown = true;
}

void GlesRenderTargetState::SendScissor()
{
    if (m_ScissorKnown && std::memcmp(m_SentScissor, m_Scissor, sizeof(m_Scissor)) == 0)
    {
        return;
    }
    gGles.glScissor(m_Scissor[0], m_Scissor[1], m_Scissor[2], m_Scissor[3]);
    std::memcpy(m_SentScissor, m_Scissor, sizeof(m_Scissor));
    m_ScissorKnown = true;
}

// While a request is pending the rectangle is only stored, so it does not reach GL for the old
// targets; BindRenderTargets sends it later.
void GlesRenderTargetState::SetViewport(const int32_t rect[4])
{
    std::memcpy(m_Viewport, rect, sizeof(m_Viewport));
    if (m_IsBound)
    {
        SendViewport();
    }
}

void GlesRenderTargetState::GetViewport(int32_t rect[4]) const
{
    std::memcpy(rect, m_Viewport, sizeof(m_Viewport));
}

void GlesRenderTargetState::SetScissorRect(const int32_t rect[4])
{
    std::memcpy(m_Scissor, rect, sizeof(m_Scissor));
    if (m_IsBound)
    {
        SendScissor();
    }
}

void GlesRenderTargetState::GetScissorRect(int32_t rect[4]) const
{
    std::memcpy(rect, m_Scissor, sizeof(m_Scissor));
}

// A clear over the whole first colour surface makes the clear at bind redundant, so the pending
// load marks are dropped. For a 1280 by 720 surface the viewport must be {0, 0, 1280, 720}; a
// smaller one keeps the marks, as the rest would stay uncleared.
void GlesRenderTargetState::NoteClear()
{
    GlesSurfaceRecord* color = RequestedColor();
    if (!TargetsCapsGLES().clearAtBind || color == nullptr || m_Viewport[0] != 0 || m_Viewport[1] != 0 ||
        m_Viewport[2] != color->width || m_Viewport[3] != color->height)
    {
        return;
    }
    color->loadAction = 0;
    m_Requested.colorLoadAction[0] = 0;
    if (GlesSurfaceRecord* depth = RequestedDepth())
    {
        depth->loadAction = 0;
    }
    m_Requested.depthLoadAction = 0;
}

// Makes the platform's surfaces stand for the back buffer. The records are copied into the
// device's own, whose addresses do not change, so the key of m_BackBufferSet stays valid and only
// the framebuffer behind it is new.
void GlesRenderTargetState::SetBackBufferSurfaces(const GlesSurfaceRecord* color, const GlesSurfaceRecord* depth)
{
    RenderTargetBinding platformSet;
    if (color != nullptr)
    {
        m_BackColor = *color;
        m_BackColor.backBuffer = true;
        platformSet.color[0] = const_cast<GlesSurfaceRecord*>(color);
        platformSet.colorCount = 1;
    }
    if (depth != nullptr)
    {
        m_BackDepth = *depth;
        m_BackDepth.backBuffer = true;
        platformSet.depth = const_cast<GlesSurfaceRecord*>(depth);
    }
    bool registered = false;
    // Checked before GetOrCreateFramebuffer, which enters the set itself on a miss; afterwards a
    // set from RegisterFramebuffer could not be told from a temporary entry.
    m_Cache.Find(platformSet, &registered);
    const uint32_t framebuffer = GetOrCreateFramebuffer(platformSet);
    // Only the device's copies stand for the back buffer; the platform may free its records.
    if (!registered)
    {
        m_Cache.Entries().erase(platformSet);
    }
    m_Cache.Enter(m_BackBufferSet, framebuffer);
    if (m_Requested.SameTargets(m_BackBufferSet))
    {
        // A back buffer already requested would otherwise keep using the old name; clearing
        // m_IsBound makes the next apply bind the new one.
        m_RequestedFramebuffer = framebuffer;
        m_IsBound = false;
    }
}

// Enters a framebuffer made elsewhere, so that a later request for these surfaces finds it instead
// of building one. Mip level and cube face keep their defaults, and a request with other values
// will not match.
void GlesRenderTargetState::RegisterFramebuffer(GlesSurfaceRecord* color, GlesSurfaceRecord* depth,
                                                uint32_t framebuffer)
{
    RenderTargetBinding setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    m_Cache.Enter(setup, framebuffer);
}

void SetBackBufferSurfacesGLES(const GlesSurfaceRecord* color, const GlesSurfaceRecord* depth)
{
    if (GlesRenderTargetState* targets = GetGlesRenderTargets())
    {
        targets->SetBackBufferSurfaces(color, depth);
    }
}

void RegisterFramebufferForSurfaces(GlesSurfaceRecord* color, GlesSurfaceRecord* depth, uint32_t framebuffer)
{
    if (GlesRenderTargetState* targets = GetGlesRenderTargets())
    {
        targets->RegisterFramebuffer(color, depth, framebuffer);
    }
}
