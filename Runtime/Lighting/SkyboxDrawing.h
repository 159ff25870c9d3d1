#pragma once

// Drawing a skybox material around a camera, and the camera's choice of material. A material of six
// passes whose shader has no lit pass is drawn as the six faces of a cube, one pass per face; any
// other material over a sphere, once per pass of light mode always, vertex or forward base. The
// lighting module's start-up callback installs both as the camera's skybox services. The vertex
// buffers are made on the first draw and kept for the device that made them. Main thread only.

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Camera;
class GfxDevice;
class Material;

// The camera's skybox: the material of an enabled skybox component on its game object when it
// resolves, else the scene's render settings' material, else none.
Material* FindSkyboxMaterial(Camera& camera);

// Draws the material behind everything the camera sees, just inside the far end of the depth
// range, lit only by the scene's sun; the device's matrices are left as they were found.
void RenderSkybox(Material& material, Camera& camera);

// Whether the material is drawn as six faces: six passes and a shader without a lit pass.
bool IsSixSidedSkybox(Material& material);
// The two draws under RenderSkybox, each with the matrices the caller set on the device and the sun
// the caller set up: one face pass (0 to 5) of a six-sided material, a unit cube's face; or every
// pass of the material over the unit sphere.
void DrawSkyboxFacePass(Material& material, int32_t pass);
void DrawSkyboxAllPasses(Material& material);

// The render settings' sun as the skybox shader's "_WorldSpaceLightPos0" (its transform's -z) and
// "_LightColor0" (its final colour, black while a reflection probe captures); without a sun (0, 0, -1)
// and black. No lights or ambient.
void SetupSkyboxSun(GfxDevice& device);

// The sphere's triangles as unit directions, three per triangle: an octahedron split three times,
// then twice more near the horizon, where the sky changes fastest.
std::vector<Vector3f> BuildSkyboxSphere();

// Deletes both vertex buffers while the device that made them is current, else only forgets them (a
// device frees its own buffers when it goes). Engine shut-down runs it.
void ReleaseSkyboxBuffers();
