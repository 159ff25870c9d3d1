#pragma once

#include <cstdint>

class Object;

// The renderers' share of an additive level load's lightmap merge: the current lightmap count and a
// renderer's two lightmap indices packed as the loader shifts them (static in the low 16 bits,
// real-time in the high 16). The renderer class installs them into the level loader's hooks.
bool GetRendererLightmapIndices(Object& object, uint32_t& packed);
void SetRendererLightmapIndices(Object& object, uint32_t packed);
void InstallRendererLightmapHooks();
void RemoveRendererLightmapHooks();
