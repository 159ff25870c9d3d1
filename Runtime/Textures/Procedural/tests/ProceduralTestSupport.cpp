#include "Runtime/Textures/Procedural/tests/ProceduralTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <cstring>

namespace
{
std::string Line(const char* call, const Object& object)
{
    return std::string(call) + " " + std::to_string(object.GetInstanceID());
}
} // namespace

void RecordingSubstanceSystem::QueueGeneration(ProceduralMaterial& material)
{
    log.push_back(Line("QueueGeneration", material));
}

void RecordingSubstanceSystem::QueueInputChange(ProceduralMaterial& material, const EngineString& name,
                                                const SubstanceValue& value)
{
    log.push_back(Line("QueueInputChange", material) + " " + name.c_str());
    inputValues.push_back(value.scalar[0]);
}

void RecordingSubstanceSystem::QueueLink(ProceduralMaterial& material)
{
    log.push_back(Line("QueueLink", material));
}

void RecordingSubstanceSystem::RelinkMaterial(ProceduralMaterial& material)
{
    log.push_back(Line("RelinkMaterial", material));
}

void RecordingSubstanceSystem::AddAnimated(ProceduralMaterial& material)
{
    log.push_back(Line("AddAnimated", material));
}

void RecordingSubstanceSystem::RemoveMaterial(ProceduralMaterial& material)
{
    log.push_back(Line("RemoveMaterial", material));
}

void RecordingSubstanceSystem::WaitForBatch()
{
    log.push_back("WaitForBatch");
}

void RecordingSubstanceSystem::ReleaseEngineData(SubstanceEngineData&, bool freeLinkedData)
{
    log.push_back(freeLinkedData ? "ReleaseEngineData free" : "ReleaseEngineData keep");
}

std::vector<std::string> RecordingSubstanceSystem::Calls(const char* name) const
{
    std::vector<std::string> calls;
    const size_t length = std::strlen(name);
    for (const std::string& line : log)
    {
        if (line.compare(0, length, name) == 0)
        {
            calls.push_back(line);
        }
    }
    return calls;
}

ProceduralTest::ProceduralTest()
    : m_PreviousSystem(SetSubstanceSystem(&m_System))
{
}

ProceduralTest::~ProceduralTest()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
    {
        DeleteObjectNow(*it);
    }
    SetSubstanceSystem(m_PreviousSystem);
}

ProceduralTexture* ProceduralTest::NewTexture()
{
    auto* texture = static_cast<ProceduralTexture*>(CreateObjectByClassID(ProceduralTexture::kClassID, 0, kMemTexture));
    m_Objects.push_back(texture);
    return texture;
}

ProceduralMaterial* ProceduralTest::NewMaterial()
{
    auto* material =
        static_cast<ProceduralMaterial*>(CreateObjectByClassID(ProceduralMaterial::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(material);
    return material;
}

int32_t ProceduralTest::NewPackage()
{
    Object* package = CreateObjectByClassID(184, 0, kMemBaseObject);
    m_Objects.insert(m_Objects.begin(), package);
    return package->GetInstanceID();
}

ProceduralMaterial* ProceduralTest::NewResolvingMaterial(int32_t loadingBehavior)
{
    ProceduralTexture* texture = NewTexture();
    ProceduralMaterial* material = NewMaterial();
    material->SetName("Bricks");
    material->SetPackageID(NewPackage());
    material->GetTextureRefs().push_back(PPtr<ProceduralTexture>(texture->GetInstanceID()));
    material->SetLoadingBehavior(loadingBehavior);
    return material;
}

SubstanceInput MakeInput(const char* name, int32_t internalType)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.flags = 0;
    return input;
}

SubstanceValue ValueOf(float x, float y, float z, float w)
{
    SubstanceValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    return value;
}
