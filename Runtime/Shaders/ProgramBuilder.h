#pragma once

// Builds the GPU programs of a pass from the parse tree: one program per filled stage slot, one
// variant per sub program whose text this device runs.
#include <cstdint>

namespace Prismark
{
class Program;
class SubProgram;
struct ParserProgram;
struct ParserSubProgram;
struct ReferencedProperties;
struct ShaderAssetContext;

// Renderer type that keeps only the text and keywords of each variant (tools that store shaders).
constexpr int32_t kRendererTextOnly = 15;

// The current device's renderer type; no device counts as 4, which takes every text.
int32_t GetProgramRendererType();

// One reference for the caller. A sub program of a kind no device knows is reported (naming the
// asset, or "<unknown shader>") and skipped; texts for other interfaces are skipped silently; a
// "SHADOWS_NATIVE" variant is dropped unless the device compares shadow maps natively. The first
// sub program's GPU program is made at once, so a program that cannot run is known at load.
Program* BuildProgram(const ParserProgram& parsed, int32_t programType, int32_t programNumber,
                      ReferencedProperties& referenced, const ShaderAssetContext* asset);
// The variant of one sub program, its parameters registered in `referenced` (borrowed by the
// variant for as long as it lives).
SubProgram* BuildProgramVariant(const ParserSubProgram& parsed, ReferencedProperties& referenced);
} // namespace Prismark
