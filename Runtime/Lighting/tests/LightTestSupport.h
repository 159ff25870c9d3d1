#pragma once

// The camera view the lighting tests cull against.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"

// A camera at the origin looking along +z: field of view 90 degrees, square, near 1, far 100,
// shadows up to 60.
inline SceneCullingParameters CameraView()
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(2, 2) = -1.0f;
    Matrix4x4f worldToClip = projection;
    worldToClip *= view;
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    SceneCullingParameters parameters;
    SetCullingPlanes(parameters, planes, 6);
    parameters.worldToClipMatrix = worldToClip;
    parameters.position = Vector3f(0, 0, 0);
    parameters.viewDirection = Vector3f(0, 0, 1);
    parameters.nearPlaneDistance = 1.0f;
    parameters.farPlaneDistance = 100.0f;
    parameters.shadowDistance = 60.0f;
    return parameters;
}
