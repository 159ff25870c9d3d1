#pragma once

// What the play session's world pass and its off-screen passes share to place a level object.
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

namespace Game::SessionDrawing
{
// The object's texture in the level's style. An id whose style slot and shared slot are both empty
// draws the drawing layer's placeholder, reported once per id, so a bad asset never ends the frame.
VorlaEngine::Texture2D* ObjectTexture(const LevelObject* obj);
// The placeholder reports already made are forgotten.
void ResetPlaceholderReports();

// position + InitOffsetDir x InitOffsetAmount.
VorlaEngine::Vector2 OffsetPosition(const LevelObject* obj);
// The position truncated to whole pixels (kept in screenPosition), then offset.
VorlaEngine::Vector2 SnappedPosition(LevelObject* obj);

// c's red, green and blue with alpha a.
VorlaEngine::Color WithAlpha(const VorlaEngine::Color& c, float a);

// The current animation's frame, or the batch's null frame when the object has none.
VorlaEngine::Rect AnimationFrameOf(const LevelObject* obj);

bool IsKind(const LevelObject* obj, LevelObjectKind kind);
} // namespace Game::SessionDrawing
