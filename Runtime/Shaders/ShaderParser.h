#pragma once

// The entry from shader text to runtime shader.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Prismark
{
class ParserErrors;
class RuntimeShader;
struct ParserShader;
struct ShaderAssetContext;

// Scans and parses one text into a tree; null when the grammar or the scanner failed, with the
// messages in `errors`. A text longer than 3 bytes that begins with a UTF-8 byte-order mark is read
// without it. The caller destroys the tree with DestroyParserShader.
ParserShader* ParseShaderText(const char* text, size_t length, int rendererType, ParserErrors& errors);

// Clears the list's transient messages, parses, and hands the tree back through `tree` (null when
// the parse failed; the caller destroys it). No runtime shader is built while the list holds an
// error, and none is answered when no subshader can run (with the warning "No subshaders can run
// on this graphics card" unless the text said Fallback Off). `dependencies` are the shader ids
// the text refers to, complete when `dependenciesStored`; `asset` names the asset in messages.
RuntimeShader* ParseShader(const char* text, size_t length, std::vector<int32_t>& dependencies, bool dependenciesStored,
                           ParserShader*& tree, ParserErrors& errors, int rendererType,
                           const ShaderAssetContext* asset);
} // namespace Prismark
