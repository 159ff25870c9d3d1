// The immediate-drawing, matrix and clear internal calls of the script-side GL class (the matrix
// stacks are in CameraBindings.cpp). A batch draws with the channels of the pass Material.SetPass set
// last.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/Shader.h"

#include <cstdint>

namespace
{
// The script's modes (lines 1, triangles 4, triangle strip 5, quads 7) as device primitive codes;
// -1 for any other.
int32_t TopologyOfMode(int32_t mode)
{
    // Modes 1, 4, 5 and 7 have a primitive; any other, such as 2, falls to -1. GL_Begin tells
    // failure by the sign alone, so the device codes returned here have to stay non-negative.
    switch (mode)
    {
        case 1:
            return kPrimitiveLines;
        case 4:
            return kPrimitiveTriangles;
        case 5:
            return kPrimitiveTriangleStrip;
        case 7:
            return kPrimitiveQuads;
        default:
            return -1;
    }
}

void GL_Begin(int32_t mode)
{
    const int32_t topology = TopologyOfMode(mode);
    if (topology < 0)
    {
        RaiseVorlaException("%s", "Invalid mode for GL.Begin");
    }
    // The channels are looked up when the batch begins, so the script has to set its pass before
    // it calls GL.Begin.
    GetGfxDevice().ImmediateBegin(topology, GetLastSetPass().channels);
}

void GL_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_TexCoord2(float x, float y)
{
    // This goes through the device call for all units, while GL_MultiTexCoord2 names a single one.
    // Both take two coordinates from the script and fill the third with 0.
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

void GL_MultiTexCoord2(int32_t unit, float x, float y)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}

void GL_End()
{
    GetGfxDevice().ImmediateEnd();
}

void GL_LoadOrtho()
{
    LoadFullScreenOrthoMatrix(0, GetGfxDevice(), -1.0f, 100.0f);
}

void GL_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix)
{
    // The matrix is dereferenced at once, so the caller must pass a valid pointer.
    GetGfxDevice().SetProjectionMatrix(*matrix);
}

void GL_LoadIdentity()
{
    Matrix4x4f identity;
    identity.SetIdentity();
    // Only the view matrix is replaced; a projection set through GL_LoadProjectionMatrix is not
    // touched here.
    GetGfxDevice().SetViewMatrix(identity);
}

// Depth clears stencil with it; neither flag clears nothing.
void GL_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, const ColorRGBAf* color, float depth)
{
    uint32_t flags = 0;
    if (clearColor)
    {
        flags |= kClearColor;
    }
    if (clearDepth)
    {
        flags |= kClearDepth | kClearStencil;
    }
    // The colour is unpacked whatever the flags say, so the pointer must be valid even when
    // clearColor is false.
    const float rgba[4] = {color->r, color->g, color->b, color->a};
    ClearRenderTarget(flags, rgba, depth, 0, nullptr);
}

void GL_ClearWithSkybox(bool clearDepth, ScriptingObjectPtr camera)
{
    // A reference that resolves to no camera is handed on as null, leaving that case to
    // ClearWithSkybox.
    ClearWithSkybox(clearDepth, ResolveOrNullAs<Camera>(camera));
}

// Each constant registers its function as it is constructed during static initialization. The
// string is the key the script side's method is bound by, so renaming a method there means
// changing its string here too.
const InternalCallRegistration s_GLBegin("VorlaEngine.GL::Begin", &GL_Begin);
const InternalCallRegistration s_GLVertex3("VorlaEngine.GL::Vertex3", &GL_Vertex3);
const InternalCallRegistration s_GLTexCoord2("VorlaEngine.GL::TexCoord2", &GL_TexCoord2);
const InternalCallRegistration s_GLMultiTexCoord2("VorlaEngine.GL::MultiTexCoord2", &GL_MultiTexCoord2);
const InternalCallRegistration s_GLEnd("VorlaEngine.GL::End", &GL_End);
const InternalCallRegistration s_GLLoadOrtho("VorlaEngine.GL::LoadOrtho", &GL_LoadOrtho);
const InternalCallRegistration s_GLLoadProjection("VorlaEngine.GL::INTERNAL_CALL_LoadProjectionMatrix",
                                                  &GL_INTERNAL_CALL_LoadProjectionMatrix);
const InternalCallRegistration s_GLLoadIdentity("VorlaEngine.GL::LoadIdentity", &GL_LoadIdentity);
const InternalCallRegistration s_GLClear("VorlaEngine.GL::INTERNAL_CALL_Internal_Clear",
                                         &GL_INTERNAL_CALL_Internal_Clear);
const InternalCallRegistration s_GLClearWithSkybox("VorlaEngine.GL::ClearWithSkybox", &GL_ClearWithSkybox);
} // namespace
