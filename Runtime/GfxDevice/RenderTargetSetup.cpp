/*
 * Packs surfaces, mip, cube face and flags into one RenderTargetBinding record. SetRenderTargets
 * hands the record to the device; SurfacePairBinding only returns it and leaves the surfaces' load
 * and store actions alone.
 */
#include "Runtime/GfxDevice/RenderTargetSetup.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>

void SetRenderTargets(GfxDevice& device, int32_t colorCount, const RenderSurfaceRef* colors, RenderSurfaceRef depth,
                      int32_t mipLevel, int32_t cubeFace, int32_t flags)
{
    RenderTargetBinding binding;
    // Keeps the loop inside the binding's colour array. With a count of 0 or less `colors` is not
    // read, so it may be null.
    binding.colorCount = std::clamp(colorCount, 0, kMaxColorRenderTargets);
    for (int32_t i = 0; i < binding.colorCount; ++i)
    {
        RenderSurfaceRef surface = colors[i];
        binding.color[i] = surface;
        if (surface != nullptr)
        {
            binding.colorLoadAction[i] = surface->loadAction;
            binding.colorDiscard[i] = surface->storeAction;
            // Cleared only after the copy: a surface listed twice passes its actions on in the
            // first slot and zeros in the second.
            surface->loadAction = 0;
            surface->storeAction = 0;
        }
    }
    binding.depth = depth;
    if (depth != nullptr)
    {
        binding.depthLoadAction = depth->loadAction;
        binding.depthDiscard = depth->storeAction;
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    binding.mipLevel = mipLevel;
    binding.cubeFace = cubeFace;
    binding.flags = flags;
    device.SetRenderTargets(binding);
}

RenderTargetBinding SurfacePairBinding(RenderSurfaceRef color, RenderSurfaceRef depth)
{
    RenderTargetBinding binding;
    binding.color[0] = color;
    binding.colorCount = color != nullptr ? 1 : 0;
    binding.depth = depth;
    binding.mipLevel = 0;
    binding.cubeFace = -1;
    return binding;
}
