#pragma once

#include <cstdint>
#include <string>

// The OpenGL ES device's own section of the capability record: limits, GL enums that differ between
// OpenGL ES 2.0 and 3.0, extension flags, GPU families and driver workarounds. All zero until probed.
struct GfxDeviceCapsGLES
{
    int32_t maxVertexAttribs = 0;
    int32_t maxVaryingVectors = 0;
    int32_t maxSamples = 0;
    int32_t maxVertexTextureUnits = 0;
    int32_t maxUniformBlockSize = 0; // bytes
    int32_t maxVertexUniformComponents = 0;
    int32_t glslVersion = 0;
    int32_t glesMajorVersion = 0;

    // GL enums.
    uint32_t maxSamplesEnum = 0;
    uint32_t halfFloatType = 0;
    uint32_t srgbAlphaFormat = 0;
    uint32_t srgbFormat = 0;
    uint32_t etcRGBFormat = 0;

    uint8_t isPowerVR = 0;
    uint8_t isMali = 0;
    uint8_t isAdreno = 0;
    uint8_t isTegra = 0;
    uint8_t isIntel = 0;
    uint8_t isVivante = 0;
    uint8_t dropTrivialAlphaTest = 0;
    uint8_t useDiscardAtBind = 0;
    uint8_t clearAtBind = 0;
    uint8_t isES2MaliOrPowerVR = 0;
    uint8_t hasSRGB = 0;
    uint8_t hasNVsRGBFormats = 0;
    uint8_t hasPVRTCsRGB = 0;
    uint8_t hasProgramBinaryCache = 0;
    uint8_t hasUniformBlocks = 0;
    uint8_t useUniformBlocksForGenerated = 0;
    uint8_t hasDebugMarkers = 0;
    uint8_t hasDebugLabels = 0;
    uint8_t hasFramebufferBlit = 0;
    uint8_t hasDiscardFramebuffer = 0;
    uint8_t hasDrawBuffers = 0;
    uint8_t hasReadBuffer = 0;
    uint8_t hasDepth24 = 0;
    uint8_t hasTextureStorage = 0;
    uint8_t useSizedAlphaLuminanceFormats = 0;
    uint8_t hasSizedTextureFormats = 0;
    uint8_t hasMapBuffer = 0;
    uint8_t hasMapBufferRange = 0;
    uint8_t useHighpInFragmentShaders = 0;
    uint8_t hasHalfFloatLinearFilter = 0;
    uint8_t hasAlphaTestQCOM = 0;
    uint8_t hasKHRDebug = 0;
    uint8_t hasNVDepthNonlinear = 0;
    uint8_t hasAppleMultisample = 0;
    uint8_t hasNVMultisample = 0;
    uint8_t hasMultisampledRenderToTexture = 0;
    uint8_t hasNVCoverageSample = 0;
    uint8_t hasRenderToMipLevels = 0;
};

// The one process-wide record of what the graphics device can do. Built with the defaults below,
// filled by the probe of whichever device is created, read by every subsystem.
struct GfxDeviceCaps
{
    static constexpr int kTextureFormatCount = 60;
    static constexpr int kRenderTextureFormatCount = 22;

    GfxDeviceCaps();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string fixedVersionString;
    std::string driverVersionString;
    int32_t vendorID = 0;
    int32_t rendererID = 0;

    int32_t shaderLevel = 20;
    uint32_t requiredVertexChannels = 4; // the colour channel
    float videoMemoryMB = 16.0f;
    int32_t maxLights = 8;
    int32_t maxAnisotropy = 1;
    int32_t maxTexImageUnits = 8;
    int32_t maxTexCoords = 1;
    int32_t maxTexUnits = 1;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderBufferSize = 128;
    int32_t maxMRTs = 1;
    // 0 none, 1 restricted, 2 full; the render-texture level is also the image-effect value.
    int32_t npotTextureLevel = 0;
    int32_t npotRenderTextureLevel = 0;

    uint8_t hasAnisoFilter = 0;
    uint8_t hasMipLevelBias = 0;
    uint8_t hasMipMaxLevel = 0;
    uint8_t hasMultiSample = 0;
    uint8_t hasMultiSampleAutoResolve = 0;
    uint8_t hasMixedBitDepthRenderTargets = 0;
    uint8_t hasExtendedBlendFactors = 0;
    // Source colour (and one minus it) as a source factor; destination colour as a destination factor.
    uint8_t hasBlendSrcColorFactors = 0;
    uint8_t hasBlendDstColorFactors = 0;
    uint8_t hasSeparateAlphaBlend = 0;
    uint8_t hasBlendSubtract = 0;
    uint8_t hasBlendMinMax = 0;
    uint8_t hasBlendLogicOps = 0;
    uint8_t hasS3TCCompression = 0;
    uint8_t hasRenderTextureMips = 0;
    uint8_t has3DTextures = 0;
    uint8_t hasSRGBTextures = 0;
    uint8_t hasRenderToTexture = 0;
    uint8_t hasRenderToCubemap = 0;
    uint8_t hasRenderTo3D = 0;
    uint8_t hasPackedDepthStencil = 0;
    uint8_t hasNativeShadowMaps = 1;
    uint8_t hasDepthStencilTexture = 0;
    uint8_t hasDepthTexture = 0;
    uint8_t hasRenderableDepthTexture = 0;
    uint8_t hasShadowCompare = 0;
    uint8_t useScreenSpaceShadows = 1;
    // Point-light shadow distances are kept in 8-bit colour (ARGB32) instead of a float format.
    uint8_t pointShadowsInColor8 = 0;
    // The soft shadow filter is too slow to use (set by the OpenGL ES 2.0 device).
    uint8_t disableSoftShadows = 0;
    // Shadow maps with native comparison are always, or never, sampled bilinearly.
    uint8_t forceShadowmapBilinear = 0;
    uint8_t forbidShadowmapBilinear = 0;
    // Lightmaps are RGBM-encoded (needs 3 texture units); the OpenGL ES and Metal devices leave it off.
    uint8_t hasRGBMLightmaps = 0;
    uint8_t hasTiledGPU = 0;
    uint8_t hasStencil = 0;
    uint8_t hasGPUSkinning = 0;
    uint8_t hasVertexHalfFloat = 0;
    uint8_t hasVertexSignedByte = 0;
    uint8_t disableQualityAntiAliasing = 0;
    uint8_t hasDeferredLighting = 0;
    uint8_t hasDeferredShading = 0;

    // Read by the texture, mesh, font and script sides.
    uint8_t needsPowerOfTwoCompressedTextures = 0;
    uint8_t noCubeRenderTextureMips = 0;
    uint8_t noVolumeRenderTextureMips = 0;
    uint8_t forbidDepthTextureBinding = 0;
    uint8_t hasHalfFloatRenderTextureFiltering = 0;
    uint8_t hasFloatRenderTextureFiltering = 0;
    uint8_t hasDepthRenderTextureFiltering = 0;
    // Read by the shader system only: passes without programs can run, and grab passes may run.
    uint8_t hasFixedFunction = 1;
    uint8_t hasGrabPass = 1;
    uint8_t hasComputeShaders = 0;
    // Procedural draws whose arguments a GPU buffer holds; with compute shaders, DrawProceduralIndirect.
    uint8_t hasIndirectDraw = 0;
    // The device's clear touches only the viewport, so a clear of part of a target needs no quad.
    uint8_t hasClearAnyViewport = 0;
    // Meshes built on the CPU are drawn from their own buffers, not copied into the dynamic buffer.
    uint8_t drawMeshesFromOwnBuffers = 0;
    uint8_t hasNativeQuads = 0;
    // Immediate mode writes through the dynamic vertex buffer instead of its own vertex buffer (set
    // by the Metal device, clear on OpenGL ES).
    uint8_t useDynamicVBOForImmediateMode = 0;
    // The byte order of 32-bit vertex colours: 0 RGBA in memory, 1 BGRA.
    uint8_t vertexColorByteOrder = 0;
    uint8_t useDynamicBuffersForSkinning = 0;
    // Font textures are updated through their pixel copy instead of the device upload.
    uint8_t fontTexturesUsePixelCopy = 0;

    uint8_t supportsTextureFormat[kTextureFormatCount] = {};
    uint8_t supportsRenderTextureFormat[kRenderTextureFormatCount] = {};

    GfxDeviceCapsGLES gles;
};

// The probed record's OpenGL ES section; null until an OpenGL ES device has been probed.
extern GfxDeviceCapsGLES* gGraphicsCapsGLES;

GfxDeviceCaps& GetGraphicsCaps();

// The deferred-path flags derived from the probed record, run once the device exists.
void UpdateDeferredCaps(GfxDeviceCaps& caps);
// Why the GPU cannot run the engine; always empty here.
std::string GetGpuUnsupportedReason(const GfxDeviceCaps& caps);
// The machine's memory in megabytes, kept after the first non-zero answer; 0 when unknown.
int32_t GetPhysicalMemoryMB();
