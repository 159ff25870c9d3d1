#pragma once

#include <cstdint>

class ComputeBuffer;
class GfxDevice;
class Mesh;
struct Matrix4x4f;
struct MeshDrawBuffers;
struct Quaternionf;
struct ShaderChannelBindings;
struct Vector3f;

namespace Prismark
{
class PropertySheet;
}

// The free functions through which the engine draws a mesh or prepares the device: one submesh with
// the channels the current pass reads, a mesh at once under a matrix, the indirect procedural draw,
// clears of the current target and the full-screen quad of blits. Main thread only.

// Fills draw buffers for the bindings' channels (merging `additionalStreams` when given) and draws
// one submesh; nothing for a mesh without GPU data.
void DrawMeshWithChannelBindings(const ShaderChannelBindings& bindings, Mesh& mesh, int32_t submesh,
                                 Mesh* additionalStreams);
// Draws one submesh of filled buffers: the index is clamped to the last submesh (compared as
// unsigned, so -1 is the last). With a tessellation program bound a strip submesh is drawn as its
// triangle-list copy, without one a quads submesh is. Nothing for a range without vertices.
void DrawMeshFromBuffers(const MeshDrawBuffers& buffers, Mesh& mesh, const ShaderChannelBindings& bindings,
                         int32_t submesh);
// For meshes built on the CPU every frame: copies the whole mesh into one chunk of the device's
// dynamic vertex buffer and draws it as a triangle list. A mesh whose vertices are not in the
// default single-stream layout of `channelMask`, or a device that draws meshes from their own
// buffers, goes through DrawMeshWithChannelBindings (submesh 0) instead.
void DrawMeshThroughDynamicVBO(const ShaderChannelBindings& bindings, Mesh& mesh, uint32_t channelMask);
// Draws `submesh` (-1: every submesh in order) under `matrix` with the current pass, with the
// current camera's view when there is one; the device's view and world matrices are put back after.
void DrawMeshNow(const ShaderChannelBindings& bindings, Mesh& mesh, const Matrix4x4f& matrix, int32_t submesh,
                 uint32_t transformType);
// The same under the matrix of a position and a rotation, with transform type 0.
void DrawMeshNow(const ShaderChannelBindings& bindings, Mesh& mesh, const Vector3f& position,
                 const Quaternionf& rotation, int32_t submesh);
// One indirect procedural draw whose arguments the GPU buffer holds at `argumentsOffset`; reported
// and not drawn without compute and indirect-draw support or without a GPU buffer.
void DrawProceduralIndirect(int32_t topology, const ComputeBuffer* arguments, int32_t argumentsOffset);

// The current camera's world-to-camera matrix, when the render manager has a current camera.
using CurrentCameraViewQuery = bool (*)(Matrix4x4f& worldToCamera);
// Null (the default) answers none.
void SetCurrentCameraViewQuery(CurrentCameraViewQuery query);
// The current camera's world-to-camera matrix through the query; false (the matrix untouched)
// without a query or a current camera.
bool GetCurrentCameraView(Matrix4x4f& worldToCamera);

// The clear path's view of the internal clear shader: the passes of its active subshader.
class ClearShaderPasses
{
public:
    virtual ~ClearShaderPasses() = default;
    virtual int32_t GetPassCount() const = 0;
    // Applies the pass with `sheet`; the bindings to draw with, or none when it cannot be applied.
    virtual const ShaderChannelBindings* ApplyPass(int32_t pass, const Prismark::PropertySheet* sheet) = 0;
};

// Gives the internal clear shader ("Internal-Clear.shader" of the built-in resources), or none.
using ClearShaderSource = ClearShaderPasses* (*)();
// The source is asked once, on the first clear that needs it, and its answer kept; setting a source
// forgets the kept answer.
void SetClearShaderSource(ClearShaderSource source);

// Clears the current target: by the device when it can clear any viewport or the viewport covers the
// whole target, otherwise by ClearWithShader over the viewport.
void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int32_t stencil,
                       const Prismark::PropertySheet* sheet);
// Clears the viewport by drawing a quad at z = -100 in `color` with pass (clearFlags AND 7) of the
// clear shader, under the orthographic projection of the unit square. Nothing unless the shader's
// subshader has exactly 8 passes.
void ClearWithShader(uint32_t clearFlags, const float color[4], const Prismark::PropertySheet* sheet);
// A white immediate quad over the unit square at z = 0.1 with texture coordinates up to (u, v),
// flipped vertically when `flip` is set.
void DrawFullScreenQuad(GfxDevice& device, const ShaderChannelBindings& bindings, bool flip, float u, float v);
