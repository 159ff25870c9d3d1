#pragma once

// The fixed texts of the level objects' effects: shader globals, object name prefixes and the
// sorting layers the effects draw on.
namespace Game::Scene::PlayNames
{
// The global shader float a running time is fed to, unless a prefab names another.
inline constexpr const char* kTimeGlobalShaderVariable = "_GlobalTime";
} // namespace Game::Scene::PlayNames
