#pragma once

// Joins the renderer components to the renderer scene: the scene's hooks answer with the
// renderer's handle, tell moved renderers and flush the pending registrations, and renderers reach
// the scene through their interface. Made and undone with the scene by a start-up callback; tests
// that installed hooks of their own call it again.
void ConnectRenderersToRendererScene();
void DisconnectRenderersFromRendererScene();
