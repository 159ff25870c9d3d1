#pragma once

#include "ScriptAPI/Engine/SystemInfo.h"

#include <cstdint>
#include <initializer_list>

namespace VorlaEngine
{
class Camera;
class Material;
class Object;
class Shader;
class Texture;
struct Vector4;
} // namespace VorlaEngine

// What every camera image effect of the scene generation checks before it runs, and how it makes and
// drops its materials.
namespace Game::Scene
{
// Present (engine object test) and runnable on this device.
bool ShaderRuns(VorlaEngine::Shader* shader);

// Image effects supported, every shader present and supported, every render-texture format supported.
bool EffectSupported(std::initializer_list<VorlaEngine::Shader*> shaders,
                     std::initializer_list<VorlaEngine::RenderTextureFormat> formats = {});

// Whether the camera projects flat (orthographic): its depth then measures no distance from an eye,
// and sprites write none, so the effects that rebuild distances from depth have nothing to work on.
// False without a camera.
bool ProjectsFlat(VorlaEngine::Camera* camera);

// The hide flags of the materials and textures the effects make at run time; the blur effect's one
// shared material is kept apart with kSharedEffectHideFlags.
constexpr int32_t kEffectHideFlags = 61;
constexpr int32_t kSharedEffectHideFlags = 52;

// A new material over `shader` with the given hide flags; null when the shader is missing.
VorlaEngine::Material* CreateEffectMaterial(VorlaEngine::Shader* shader, int32_t hideFlags = kEffectHideFlags);

// Creates `material` from `shader` when it compares equal to null (a destroyed one included).
VorlaEngine::Material* EnsureEffectMaterial(VorlaEngine::Material*& material, VorlaEngine::Shader* shader,
                                            int32_t hideFlags = kEffectHideFlags);

// DestroyImmediate when it exists; the field keeps the destroyed object, which compares equal to null.
void DestroyEffectObject(VorlaEngine::Object* object);

// A material property set by its name in EffectPropertyNames.h.
namespace EffectProperties
{
void SetFloat(VorlaEngine::Material* material, const char* name, float value);
void SetVector(VorlaEngine::Material* material, const char* name, const VorlaEngine::Vector4& value);
void SetTexture(VorlaEngine::Material* material, const char* name, VorlaEngine::Texture* texture);
} // namespace EffectProperties
} // namespace Game::Scene
