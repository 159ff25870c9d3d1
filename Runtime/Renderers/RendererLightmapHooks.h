#pragma once

#include <cstdint>

class Object;

// The renderers' share of an additive level load's lightmap merge: the current lightmap count, a
// renderer's two lightmap indices packed as the loader reads them (static in the low 16 bits,
// real-time in the high 16), and both set again whole, through the renderer's own checks. The
// renderer class installs them into the level loader's hooks.
bool GetRendererLightmapIndices(Object& object, uint32_t& packed);
void SetRendererLightmapIndices(Object& object, int32_t staticIndex, int32_t realtimeIndex);
void InstallRendererLightmapHooks();
void RemoveRendererLightmapHooks();
