#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace VorlaEngine
{
class Camera;
class RenderTexture;
} // namespace VorlaEngine

namespace Game
{
// A disabled copy of a camera that renders into its own screen-sized texture when a pass asks.
class RenderTarget : public Managed::Object
{
public:
    static constexpr const char* kObjectPrefix = "RenderTarget ";
    static constexpr const char* kTextureSuffix = " Texture";

    VorlaEngine::Camera* Camera;
    VorlaEngine::RenderTexture* Texture;

    static void Construct(RenderTarget* self, Managed::String* name, VorlaEngine::Camera* sourceCamera, float depth);
    static RenderTarget* New(const char* name, VorlaEngine::Camera* sourceCamera, float depth);
};
} // namespace Game
