#pragma once

// The text of a built-in shader the data builder stores, by its resource name; none for a shader
// that has no text yet.
const char* FindBuiltinShaderText(const char* name);
