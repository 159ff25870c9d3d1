#pragma once

// Runs command buffers: each record is checked to fit the stream whole before it runs, so a stream
// cut short or made up elsewhere never reads past its end; objects named by id must be of the
// expected class. Render-target changes of a buffer are undone when it ends. Main thread only.

#include <cstdint>

class Camera;
class RenderingCommandBuffer;
struct ShaderKeywordState;
class Texture;
struct RenderTargetIdentifier;

// Runs every record of the buffer in order; an unknown command or a record cut short ends it with
// one error.
void ExecuteCommandBuffer(RenderingCommandBuffer& buffer, ShaderKeywordState& keywords);

// Runs the buffers of one camera event in list order with the global keyword state.
void ExecuteCameraEvent(Camera& camera, int32_t event);

// The texture an identifier names, for the current camera and the buffer's temporaries; `texture`
// may be none (the back buffer) on success. A missing built-in target or temporary reports once
// and fails.
bool ResolveRenderTargetIdentifier(RenderingCommandBuffer& buffer, const RenderTargetIdentifier& identifier,
                                   const char* commandName, Texture*& texture);

// Whether a command buffer is running.
bool IsInsideCommandBuffer();
