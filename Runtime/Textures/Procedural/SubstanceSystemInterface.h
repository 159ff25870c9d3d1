#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>

class Mutex;
class ProceduralMaterial;
struct SubstanceValue;

// What the linker made for one or more materials linked together; shared and counted.
struct SubstanceEngineData
{
    void* linkedData = nullptr;
    void* engineHandle = nullptr;
    int32_t referenceCount = 1;
};

// The calls procedural materials and textures make on the procedural texture system and the
// linker. None is installed until the system starts; every call is then skipped.
class SubstanceSystemInterface
{
public:
    virtual ~SubstanceSystemInterface() = default;

    virtual void QueueGeneration(ProceduralMaterial& material) = 0;
    // The name is copied: the change is applied later on the worker.
    virtual void QueueInputChange(ProceduralMaterial& material, const EngineString& name,
                                  const SubstanceValue& value) = 0;
    virtual void QueueLink(ProceduralMaterial& material) = 0;
    // Links this one material at once on the calling thread.
    virtual void RelinkMaterial(ProceduralMaterial& material) = 0;
    virtual void AddAnimated(ProceduralMaterial& material) = 0;
    // Blocks until no job of the material runs or waits.
    virtual void RemoveMaterial(ProceduralMaterial& material) = 0;
    virtual void WaitForBatch() = 0;
    virtual int32_t GetBatchID() const = 0;
    // Frees the engine handle and, when asked, the linked data of a record nobody shares any more.
    virtual void ReleaseEngineData(SubstanceEngineData& data, bool freeLinkedData) = 0;

    // The lock a link holds throughout; null for a system that never links.
    virtual Mutex* GetLinkStepLockIfAny() { return nullptr; }
};

SubstanceSystemInterface* GetSubstanceSystem();
// Answers the one installed before.
SubstanceSystemInterface* SetSubstanceSystem(SubstanceSystemInterface* system);
