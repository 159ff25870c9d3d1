#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

// Indexes into the built-in value block that the device writes itself.
enum BuiltinVectorIndex : int
{
    kBuiltinVectorLightColor0 = 0,
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorSpotDirection0 = 16,
    kBuiltinVectorLightAtten0 = 24,
    kBuiltinVectorProjectionParams = 36,
    kBuiltinVectorLODFade = 58,
    kBuiltinVectorLightmapST = 59,
};

enum BuiltinMatrixIndex : int
{
    kBuiltinMatrixView = 0,
    kBuiltinMatrixProjection = 1,
    kBuiltinMatrixLightmap = 9,
    kBuiltinMatrixProjector = 10,
    kBuiltinMatrixProjectorDistance = 11,
    kBuiltinMatrixProjectorClip = 12,
    kBuiltinMatrixGUIClipTexture = 13,
};

// The values of the built-in shader parameters, indexed by the built-in name tables. Each device
// holds one; the property lookups read the current device's.
struct BuiltinShaderValues
{
    static constexpr int kVectorCount = 180;
    static constexpr int kMatrixCount = 17;
    static constexpr int kTextureCount = 24;

    // Vectors 8 to 15 (the light positions) at (1, 1, 1, 1), everything else zero.
    BuiltinShaderValues();
    BuiltinShaderValues(const BuiltinShaderValues&) = delete;
    BuiltinShaderValues& operator=(const BuiltinShaderValues&) = delete;

    Vector4f vectors[kVectorCount];
    Matrix4x4f matrices[kMatrixCount];
    Prismark::TexEnv textures[kTextureCount];
};

// None restores the process-wide default block, which answers while no device is current. The global
// property sheet follows the switch.
void SetCurrentBuiltinShaderValues(BuiltinShaderValues* values);
BuiltinShaderValues& GetCurrentBuiltinShaderValues();
BuiltinShaderValues& GetDefaultBuiltinShaderValues();
// Writes the built-in vector of that name in the current block; a name outside the table writes nothing.
void SetBuiltinVectorByName(const char* name, const Vector4f& value);
