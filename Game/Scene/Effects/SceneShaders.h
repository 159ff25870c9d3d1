#pragma once

#include <string>
#include <vector>

class Shader;

namespace VorlaEngine
{
class Shader;
}

// The shaders of the scene generation's image effects (Data/Game/Scene/Shaders), compiled in, each
// with the property names its effect sets on it.
namespace Game::Scene
{
struct SceneShaderText
{
    const char* name;
    const char* text;
    // The properties the effect sets, null-terminated.
    const char* const* properties;
};

const std::vector<SceneShaderText>& SceneShaderTexts();

// The text of the shader of that name ("Game/Scene/Grayscale"...), or null.
const char* FindSceneShaderText(const char* shaderName);

// The names of `properties` (null-terminated) that the parsed shader of `text` declares neither in its
// properties nor as a binding of its programs.
std::vector<std::string> MissingSceneShaderProperties(const ::Shader& shader, const char* text,
                                                      const char* const* properties);

// A new shader object from the compiled-in text. An unknown name, or a text that lacks a property its
// effect sets, is reported as an error (naming the shader and the property) and gives null.
VorlaEngine::Shader* MakeSceneShader(const char* shaderName);
} // namespace Game::Scene
