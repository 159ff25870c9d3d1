#pragma once

// The pieces the data builder's sample scenes are made of: stored built-in shaders, bare materials,
// meshes and mesh objects, each kept in the caller's lists so that the scene destroys what it made,
// and the storing of a game object with its components under consecutive local ids.
#include "tools/databuilder/DataBuilder.h"

#include <cstdint>
#include <vector>

class Material;
class Mesh;
class Shader;
class Transform;

namespace Vorla
{
class GameObject;
}

// Scene objects go into "mainData" from this local id up, above the managers; assets into
// "sharedassets0.assets" from this one up, above the PreloadData.
constexpr int64_t kSampleFirstSceneLocalID = 100;
constexpr int64_t kSampleFirstAssetLocalID = 2;

Transform& TransformOf(Vorla::GameObject& object);

// The built-in shader text `file` stored as text under `name`, as the built-in shaders are: the
// builder has no device to compile it for. Null (reported) when the text or the class is missing.
Shader* MakeStoredShader(const char* file, const char* name, std::vector<Object*>& assets);

// Made bare rather than through the engine's material creation, which starts a material on the
// error shader: the builder has no built-in resources to find it in.
Material* MakeBareMaterial(Shader& shader, const char* name, std::vector<Object*>& assets);

// An empty mesh named `name`; null when the class is missing.
Mesh* MakeNamedMesh(const char* name, std::vector<Object*>& assets);

// A game object with a mesh filter and a mesh renderer drawing `mesh` with `material`; null when a
// component class is missing (the object is in `objects` all the same).
Vorla::GameObject* MakeMeshObject(const char* name, Mesh& mesh, Material& material,
                                  std::vector<Vorla::GameObject*>& objects);

// The game objects with their components into the scene's objects, each under consecutive local ids
// from kSampleFirstSceneLocalID, ten ids per game object.
void StoreSceneObjects(const std::vector<Vorla::GameObject*>& objects, FirstScene& scene);
// The assets but `except` (which may be null) into the scene's shared assets, from
// kSampleFirstAssetLocalID.
void StoreSharedAssets(const std::vector<Object*>& assets, const Object* except, FirstScene& scene);
