#pragma once

#include "Runtime/Textures/Procedural/SubstanceKit.h"

#include <vector>

class ProceduralMaterial;

// Links the materials' packages into one block with one shuffled output per texture and one engine
// handle that every material linked shares. A material that cannot be linked is marked failed; the
// others go on. Only one link runs at a time: callers hold the system's link-step lock.
void PackSubstances(std::vector<ProceduralMaterial*>& materials);

// Adds one shuffled output per resolved texture of the material; the linker's code on failure.
SubstanceResult ShuffleOutputs(SubstanceLinkerHandle* handle, ProceduralMaterial& material);

// The shuffle record of one texture (as ShuffleOutputs hands it to the linker).
class ProceduralTexture;
SubstanceShuffleRecord MakeShuffleRecord(const ProceduralTexture& texture);
