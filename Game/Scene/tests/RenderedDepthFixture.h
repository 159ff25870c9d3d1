#pragma once

// The depth-using image effects on the OpenGL ES 3 device over Mesa with depths the camera rendered:
// a perspective camera draws a few quads at known distances into its depth and depth-and-normals
// textures, and a copy behaviour ahead of the effects reads both back (and the frame the effects start
// from), so that a CPU reference works from the very values the effect sampled.
#include "Game/Scene/tests/EffectReference.h"
#include "Game/SpriteBatch/tests/ScreenEffectsFixture.h"
#include "Runtime/Core/Math/Vector3.h"

#include <vector>

class Mesh;

namespace VorlaEngine
{
class Camera;
class Material;
} // namespace VorlaEngine

namespace SceneDepthTesting
{
// The camera's near and far planes: far twice near, so a stored depth d is the linear depth 1 / (2 - d)
// as the references read it.
constexpr float kDepthCameraNear = 5.0f;
constexpr float kDepthCameraFar = 10.0f;
// The layer the quads lie on and the depth camera alone draws.
constexpr int32_t kDepthQuadLayer = 30;

// A quad facing the camera over the pixels from (x0, y0) to (x1, y1) of its view (from the bottom
// left), `linear` of the way from the camera to the far plane. It is `colour`, or vertical stripes of
// `colour` and `stripe` `stripeWidth` pixels wide counted from the view's left edge; its normal for
// the depth-and-normals texture is `normal` in view space (towards the camera by default).
struct DepthQuad
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float linear = 1.0f;
    VorlaEngine::Color colour = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    VorlaEngine::Color stripe = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    float stripeWidth = 0.0f;
    Vector3f normal = Vector3f(0.0f, 0.0f, 1.0f);
};

// A quad of one colour facing the camera.
inline DepthQuad FlatQuad(float x0, float y0, float x1, float y1, float linear, const VorlaEngine::Color& colour)
{
    DepthQuad quad;
    quad.x0 = x0;
    quad.y0 = y0;
    quad.x1 = x1;
    quad.y1 = y1;
    quad.linear = linear;
    quad.colour = colour;
    return quad;
}

// What the copy behaviour read during the render: the frame the effects start from, the depth
// texture's stored values (in every channel) and the depth-and-normals texture's bytes.
struct RenderedDepth
{
    SceneEffectReference::Image frame;
    SceneEffectReference::Image depth;
    SceneEffectReference::Image depthNormals;
};

class RenderedDepthOnMesa : public SpriteBatchTesting::ScreenEffectsOnMesa
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A camera object looking along +z from the origin with a 90-degree view, kDepthCameraNear and
    // kDepthCameraFar, drawing the quad layer over black into its own `size` x `size` target and
    // rendering the textures of `depthTextureMode`, the copy behaviour its first image effect. Effects
    // added to the object afterwards run after the copy.
    Vorla::GameObject& NewDepthCamera(int32_t depthTextureMode, int32_t size = 32);

    void AddQuads(const std::vector<DepthQuad>& quads);

    // Renders the camera stand-alone with `renderFlags` and reads back its target; `Rendered` then
    // holds what the copy read.
    SceneEffectReference::Image RenderDepthCamera(uint32_t renderFlags = 2);

    const RenderedDepth& Rendered() const { return m_Rendered; }

    VorlaEngine::Camera* DepthCamera() const { return m_DepthCamera; }

private:
    RenderedDepth m_Rendered;
    VorlaEngine::Camera* m_DepthCamera = nullptr;
    VorlaEngine::RenderTexture* m_DepthTarget = nullptr;
    VorlaEngine::Material* m_CopyMaterial = nullptr;
    ::Shader* m_QuadShader = nullptr;
    ::Shader* m_CopyShader = nullptr;
    ::Shader* m_DepthNormalsShader = nullptr;
    std::vector<::Mesh*> m_Meshes;
};
} // namespace SceneDepthTesting
