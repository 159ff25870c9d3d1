#include "Runtime/Shaders/SubShader.h"

namespace Prismark
{
namespace
{
void FinalizeAsBuilt(SubShader&) {}

bool CheckEveryPass(SubShader& subShader, const PropertySheet* defaults, bool&)
{
    bool supported = true;
    for (Pass* pass : subShader.passes)
    {
        pass->ParseLightModeTags();
        supported = pass->IsSupported(defaults) && supported;
    }
    return supported;
}

SubShaderOperations g_SubShaderOperations{&FinalizeAsBuilt, &CheckEveryPass};
} // namespace

SubShader::~SubShader()
{
    for (Pass* pass : passes)
    {
        pass->Release();
    }
}

std::unique_ptr<SubShader> SubShader::Copy() const
{
    std::unique_ptr<SubShader> copy = std::make_unique<SubShader>();
    copy->passes = passes;
    for (Pass* pass : copy->passes)
    {
        pass->Retain();
    }
    copy->tags = tags;
    copy->lod = lod;
    copy->renderPathMask = renderPathMask;
    copy->hasForwardAddPass = hasForwardAddPass;
    copy->forwardAddShadows = forwardAddShadows;
    copy->needsDefaultPass = needsDefaultPass;
    copy->lit = lit;
    copy->castsShadows = castsShadows;
    copy->shadowCasterPass = shadowCasterPass;
    copy->renderQueue = renderQueue;
    return copy;
}

void SubShader::AddPass(Pass* pass)
{
    passes.push_back(pass);
}

void SubShader::UpdateChannelBindings(const PropertySheet* sheet)
{
    for (Pass* pass : passes)
    {
        pass->UpdateChannelBindings(sheet);
    }
}

void SetSubShaderOperations(const SubShaderOperations& operations)
{
    g_SubShaderOperations.finalize = operations.finalize != nullptr ? operations.finalize : &FinalizeAsBuilt;
    g_SubShaderOperations.checkPasses = operations.checkPasses != nullptr ? operations.checkPasses : &CheckEveryPass;
}

void FinalizeSubShader(SubShader& subShader)
{
    g_SubShaderOperations.finalize(subShader);
}

bool CheckSubShaderPasses(SubShader& subShader, const PropertySheet* defaults, bool& shadowPassSeen)
{
    return g_SubShaderOperations.checkPasses(subShader, defaults, shadowPassSeen);
}
} // namespace Prismark
