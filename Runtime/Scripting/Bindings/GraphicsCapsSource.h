#pragma once

#include <cstdint>

// What the script side reads of the graphics device's capabilities. The graphics module installs the
// real device's record; until then (and in tests) the installed record is used as it stands.
struct ScriptGraphicsCaps
{
    static constexpr int32_t kRenderTextureFormatCount = 22;

    int32_t shaderLevel = 0;
    bool hasRenderToTexture = false;
    int32_t nonPowerOfTwoRenderTextureSupport = 0; // 0: none
    bool has3DTextures = false;
    bool hasComputeShaders = false;
    bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {};
};

class GraphicsCapsSource
{
public:
    virtual ~GraphicsCapsSource() = default;
    virtual const ScriptGraphicsCaps& GetCaps() const = 0;
};

// None restores the default: a device without any of the capabilities.
void SetGraphicsCapsSource(const GraphicsCapsSource* source);
const ScriptGraphicsCaps& GetScriptGraphicsCaps();
