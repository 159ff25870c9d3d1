#pragma once

#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Mesh;
class Transform;

// The meta flags the lightmap fields carry in stored type trees.
constexpr int32_t kRendererLightmapMetaFlags = 0x800001;

// The stored type names of the references the renderer records hold.
VORLA_PPTR_TYPE_STRING(Mesh, "Mesh")
VORLA_PPTR_TYPE_STRING(Transform, "Transform")
