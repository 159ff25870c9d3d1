#pragma once

#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceSystemInterface.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <string>
#include <vector>

// Records every call the materials and textures make on the procedural system, as
// "Call <instance id>[ <input name>]" lines.
class RecordingSubstanceSystem final : public SubstanceSystemInterface
{
public:
    void QueueGeneration(ProceduralMaterial& material) override;
    void QueueInputChange(ProceduralMaterial& material, const EngineString& name, const SubstanceValue& value) override;
    void QueueLink(ProceduralMaterial& material) override;
    void RelinkMaterial(ProceduralMaterial& material) override;
    void AddAnimated(ProceduralMaterial& material) override;
    void RemoveMaterial(ProceduralMaterial& material) override;
    void WaitForBatch() override;

    int32_t GetBatchID() const override { return 7; }

    void ReleaseEngineData(SubstanceEngineData& data, bool freeLinkedData) override;

    // The calls whose line starts with `name`.
    std::vector<std::string> Calls(const char* name) const;

    std::vector<std::string> log;
    std::vector<float> inputValues;
};

// A recording device and a recording system installed for the test; objects made through it are
// deleted at its end.
class ProceduralTest : public TextureDeviceTest
{
protected:
    ProceduralTest();
    ~ProceduralTest() override;

    ProceduralTexture* NewTexture();
    ProceduralMaterial* NewMaterial();
    // A material with one output texture and a package object, so that it resolves.
    ProceduralMaterial* NewResolvingMaterial(int32_t loadingBehavior);
    // A stand-in object of the package class.
    int32_t NewPackage();

    RecordingSubstanceSystem m_System;
    SubstanceSystemInterface* m_PreviousSystem = nullptr;
    std::vector<Object*> m_Objects;
};

// Input of the given engine type, named.
SubstanceInput MakeInput(const char* name, int32_t internalType);
SubstanceValue ValueOf(float x, float y = 0.0f, float z = 0.0f, float w = 0.0f);
