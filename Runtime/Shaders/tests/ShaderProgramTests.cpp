/*
 * Checks how a program picks one of its variants for a requested set of keywords, remembers the
 * answer and deals with variants the device refuses. A recording device counts the calls that
 * create and destroy programs. The fixture adds its variants uncompiled, and the first match that
 * picks one compiles it. The expected picks follow a score: plus 1 for a requested keyword the
 * variant has, minus 16 for one it has that was not requested, and the first stored wins a tie.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace ShaderTestBuilder;

namespace
{
ShaderKeywordMask KeywordSet(std::initializer_list<int> keywords)
{
    ShaderKeywordMask set;
    for (int keyword : keywords)
    {
        set.Enable(keyword);
    }
    return set;
}

// A vertex program with one variant per set; each variant's text names its index.
struct ProgramVariantsFixture
{
    // The order of the sets is the storage order, which decides ties, and variants[i] belongs to
    // the i-th set.
    explicit ProgramVariantsFixture(std::initializer_list<ShaderKeywordMask> sets, const char* refusedIndex = "")
        : program(Prismark::Program::Create(int32_t(sets.size()), 1))
    {
        int index = 0;
        for (const ShaderKeywordMask& set : sets)
        {
            std::string text = "!!GLES3 variant " + std::to_string(index);
            // The added word marks the text for the test device, which makes such a program
            // unsupported. For index "2" the text is "!!GLES3 variant 2 refused".
            if (std::to_string(index) == refusedIndex)
            {
                text += " refused";
            }
            Prismark::SubProgram* variant = new Prismark::SubProgram(text.c_str(), nullptr);
            variant->SetKeywordSet(set);
            // Kept for comparing pointers only. The program owns the variant, so the entry must
            // not be followed once RemoveVariants has destroyed it.
            variants.push_back(variant);
            // Added before compiling, so a variant the device will refuse still gets in; the
            // refusal shows when it is first matched.
            program->AddSubProgram(variant);
            ++index;
        }
    }

    // Runs before the members are destroyed, so the device is still there when the program's
    // variants are freed.
    ~ProgramVariantsFixture() { Prismark::Program::Release(program); }

    Prismark::SubProgram* Match(const ShaderKeywordMask& request, int32_t* status = nullptr)
    {
        ShaderKeywordMask matched;
        int32_t ownStatus = 0;
        Prismark::SubProgram* found = program->GetMatchingSubProgram(nullptr, nullptr, request, matched, ownStatus);
        if (status != nullptr)
        {
            *status = ownStatus;
        }
        // Keeps the set the program reported, which is the chosen variant's and may be smaller
        // than the request.
        lastMatched = matched;
        return found;
    }

    // Must stay above the program: members are built in this order, so the device exists when the
    // constructor creates the program.
    ShaderTestDevice device;
    Prismark::Program* program;
    std::vector<Prismark::SubProgram*> variants;
    ShaderKeywordMask lastMatched;
};

const ShaderKeywordMask kNoKeywords;
const ShaderKeywordMask kFog = KeywordSet({kKeywordFogExp2});
const ShaderKeywordMask kFogShadows = KeywordSet({kKeywordFogExp2, kKeywordShadowsScreen});
} // namespace

TEST(ProgramVariants, BestScoringVariantPerRequest)
{
    ProgramVariantsFixture fixture({kNoKeywords, kFog, kFogShadows});

    struct Case
    {
        const char* what;
        ShaderKeywordMask request;
        size_t expected;
    };

    // Scores in stored order: fog gives 0, 1 and 1 - 16 = -15; shadows give 0, -16 and -15; the
    // three keywords give 0, 1 and 2, as a requested keyword no variant has costs nothing; the
    // empty request gives 0, -16 and -32.
    const Case cases[] = {
        {"fog", kFog, 1},
        {"shadows only: 0 beats -16 and -15", KeywordSet({kKeywordShadowsScreen}), 0},
        {"more than any variant", KeywordSet({kKeywordFogExp2, kKeywordShadowsScreen, kKeywordHDROn}), 2},
        {"nothing", kNoKeywords, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fixture.program->FindBestSubProgram(c.request), fixture.variants[c.expected]);
        // Goes through the cache and compiles, and has to agree with the plain search above.
        EXPECT_EQ(fixture.Match(c.request), fixture.variants[c.expected]);
        EXPECT_TRUE(fixture.lastMatched == fixture.variants[c.expected]->GetKeywordSet());
    }
}

TEST(ProgramVariants, EqualScoresKeepTheFirstStored)
{
    const ShaderKeywordMask fogLinear = KeywordSet({kKeywordFogLinear});
    const ShaderKeywordMask fogExp = KeywordSet({kKeywordFogExp});
    ProgramVariantsFixture fixture({fogLinear, fogExp});
    // Each variant has one of the two requested keywords, so both score 1.
    const ShaderKeywordMask both = KeywordSet({kKeywordFogLinear, kKeywordFogExp});
    EXPECT_EQ(fixture.program->FindBestSubProgram(both), fixture.variants[0]);
    // Both score -16 here. A negative best is still an answer, again the first stored.
    EXPECT_EQ(fixture.program->FindBestSubProgram(KeywordSet({kKeywordHDROn})), fixture.variants[0]);
}

TEST(ProgramVariants, AnswersComeFromTheCacheTheSecondTime)
{
    ProgramVariantsFixture fixture({kFog});
    EXPECT_EQ(fixture.program->GetCacheBucketCount(), 32u);
    // Adding a variant creates nothing on the device; the first match does.
    EXPECT_EQ(fixture.device.CountCalls("CreateGpuProgram"), 0);
    EXPECT_EQ(fixture.Match(kFog), fixture.variants[0]);
    EXPECT_EQ(fixture.device.CountCalls("CreateGpuProgram"), 1);
    // Compiled once: the text is gone and the program stays.
    EXPECT_NE(fixture.variants[0]->GetGpuProgram(), nullptr);
    EXPECT_TRUE(fixture.variants[0]->GetSource().empty());

    // A request no variant fits without penalty still gets the best; a removed variant leaves a
    // cached none behind the next time.
    const ShaderKeywordMask other = KeywordSet({kKeywordHDROn});
    EXPECT_EQ(fixture.Match(other), fixture.variants[0]);
    // Answers are stored per request, so two requests that lead to the same variant make two
    // entries.
    EXPECT_EQ(fixture.program->GetCachedAnswerCount(), 2u);
    const ShaderKeywordMask removed[] = {kFog};
    // Removal goes by keyword set. It also has to empty the cache, whose answers would otherwise
    // point to the destroyed variant.
    fixture.program->RemoveVariants(removed);
    EXPECT_EQ(fixture.program->GetSubProgramCount(), 0u);
    EXPECT_EQ(fixture.program->GetCachedAnswerCount(), 0u);
    EXPECT_EQ(fixture.device.CountCalls("DestroySubProgram"), 1);
    fixture.program->sourceID = 3; // still a program of the pass, so none is an answer to cache
    EXPECT_EQ(fixture.Match(kFog), nullptr);
    EXPECT_EQ(fixture.program->GetCachedAnswerCount(), 1u);
    // The stored null counts as an answer: asking again adds no second entry.
    EXPECT_EQ(fixture.Match(kFog), nullptr);
    EXPECT_EQ(fixture.program->GetCachedAnswerCount(), 1u);
}

TEST(ProgramVariants, ProgramWithoutSourceOrVariantsLeavesTheCacheAlone)
{
    ShaderTestDevice device;
    Prismark::Program* program = Prismark::Program::Create(0, 2);
    // This and the status start with wrong values, so the checks below show that the call writes
    // both even when it finds nothing. The matched set is then the request itself.
    ShaderKeywordMask matched = kFogShadows;
    int32_t status = -1;
    EXPECT_EQ(program->GetMatchingSubProgram(nullptr, nullptr, kFog, matched, status), nullptr);
    EXPECT_EQ(status, Prismark::kProgramMatchUsable);
    EXPECT_TRUE(matched == kFog);
    EXPECT_EQ(program->GetCachedAnswerCount(), 0u);
    EXPECT_FALSE(program->NeedsVariantCheck());
    Prismark::Program::Release(program);
}

// The recording device stands in for the driver: a variant whose program it makes unsupported is
// what a GLSL program the driver refuses looks like on Mesa.
TEST(ProgramVariants, RefusedVariantGivesStatus2AndIsNeverChosenAgain)
{
    ProgramVariantsFixture fixture({kNoKeywords, kFog, kFogShadows}, "2");
    // A real renderer is needed here, because the null renderer takes refused variants too.
    fixture.device.SetDeviceKind(kGfxRendererOpenGLES30, true, false, false);
    const ShaderKeywordMask request = KeywordSet({kKeywordFogExp2, kKeywordShadowsScreen, kKeywordHDROn});

    int32_t status = 0;
    // Variant 2 scores highest and is returned although it was refused, so a caller must look at
    // the status and not just at the pointer.
    EXPECT_EQ(fixture.Match(request, &status), fixture.variants[2]);
    EXPECT_EQ(status, Prismark::kProgramMatchUnsupported);
    EXPECT_TRUE(fixture.program->IsKeywordSetUnsupported(request));
    EXPECT_TRUE(fixture.program->IsKeywordSetUnsupported(kFogShadows));
    EXPECT_TRUE(fixture.program->NeedsVariantCheck());
    // A refusal is not cached, so the next request is scored afresh and can reach another variant.
    EXPECT_EQ(fixture.program->GetCachedAnswerCount(), 0u);

    // Asked again, the next best variant answers.
    EXPECT_EQ(fixture.program->FindBestSubProgram(kFogShadows), fixture.variants[1]);
    // With variant 2 out, fog scores 1 against 0 for the empty set. The request was itself
    // recorded as unsupported, yet that does not block a weaker variant that runs.
    EXPECT_EQ(fixture.Match(request, &status), fixture.variants[1]);
    EXPECT_EQ(status, Prismark::kProgramMatchUsable);
    fixture.program->MarkKeywordSetUnsupported(kFogShadows);
    // The two are the request and the set of variant 2; marking the latter again adds no third.
    EXPECT_EQ(fixture.program->GetUnsupportedKeywordSets().size(), 2u);
}

TEST(ProgramVariants, AddingCompiledVariantsKeepsOnlyRunnableOnesOffTheNullRenderer)
{
    for (int32_t renderer : {kGfxRendererNone, kGfxRendererOpenGLES30})
    {
        SCOPED_TRACE(renderer);
        ShaderTestDevice device;
        device.SetDeviceKind(renderer, true, false, false);
        Prismark::Program* program = Prismark::Program::Create(2, 1);
        Prismark::SubProgram* refused = new Prismark::SubProgram("!!GLES3 refused", nullptr);
        refused->SetKeywordSet(kFog);
        // Compiled before it is added, unlike in the fixture, so the program can judge it on
        // entry.
        refused->CompileIfNeeded();
        ASSERT_NE(refused->GetGpuProgram(), nullptr);
        // Hands over ownership. Off the null renderer the variant is destroyed inside this call,
        // so the pointer may be used afterwards only when it was kept.
        program->AddSubProgram(refused);
        const bool kept = renderer == kGfxRendererNone;
        EXPECT_EQ(program->GetSubProgramCount(), kept ? 1u : 0u);
        EXPECT_EQ(program->IsKeywordSetUnsupported(kFog), !kept);
        EXPECT_EQ(device.CountCalls("DestroySubProgram"), kept ? 0 : 1);
        if (kept)
        {
            // The null renderer takes every variant, also when asked for it.
            int32_t status = -1;
            ShaderKeywordMask matched;
            EXPECT_EQ(program->GetMatchingSubProgram(nullptr, nullptr, kFog, matched, status), refused);
            EXPECT_EQ(status, Prismark::kProgramMatchUsable);
        }
        Prismark::Program::Release(program);
    }
}

TEST(ProgramVariants, SetsDifferingInTheSecondWordHashAlikeAndStayApart)
{
    ShaderKeywordMask high1;
    // Keywords 64 and 65 are the first two bits of the second 64-bit word; the first word stays
    // zero in both sets.
    high1.Enable(64);
    ShaderKeywordMask high2;
    high2.Enable(65);
    // Equal hashes put both requests in one bucket, so the cache must compare whole sets to tell
    // them apart.
    EXPECT_EQ(Prismark::KeywordSetHasher()(high1), Prismark::KeywordSetHasher()(high2));

    ProgramVariantsFixture fixture({kNoKeywords, high1, high2});
    ShaderKeywordState& state = GetGlobalKeywordState();
    const int32_t savedWords = state.wordCount;
    // Global state that says how many words are compared; it has to be put back at the end for the
    // other tests.
    state.wordCount = 2;
    EXPECT_EQ(fixture.Match(high1), fixture.variants[1]);
    EXPECT_EQ(fixture.Match(high2), fixture.variants[2]);
    EXPECT_EQ(fixture.program->GetCachedAnswerCount(), 2u);
    // Over one word the second word is not counted.
    state.wordCount = 1;
    // With one word counted, the three variants all score 0 and the first wins. The search is
    // called directly because Match would return the answer cached above.
    EXPECT_EQ(fixture.program->FindBestSubProgram(high2), fixture.variants[0]);
    state.wordCount = savedWords;
}

TEST(ProgramVariants, ShadowKeywordUse)
{
    ProgramVariantsFixture plain({kNoKeywords, kFog});
    // The flag is worked out by this call, so it has to follow the adding of variants and come
    // before the question.
    plain.program->UpdateShadowKeywordUse();
    EXPECT_FALSE(plain.program->UsesShadowKeywords());
    for (int keyword : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube})
    {
        ProgramVariantsFixture shadows({kNoKeywords, KeywordSet({keyword})});
        shadows.program->UpdateShadowKeywordUse();
        EXPECT_TRUE(shadows.program->UsesShadowKeywords()) << keyword;
    }
}

TEST(ProgramVariants, SubProgramTakesTheShaderNameAndTheDeviceOutput)
{
    ShaderTestDevice device;
    // Set before the variant is built, because the constructor takes its shader name from this
    // global.
    Prismark::GetCurrentShaderName() = "Parsed/Name";
    Prismark::SubProgram variant("!!GLES3 text", nullptr);
    EXPECT_EQ(variant.GetShaderName(), "Parsed/Name");
    EXPECT_EQ(variant.GetSource(), "!!GLES3 text");
    variant.CompileIfNeeded();
    GpuProgram* made = variant.GetGpuProgram();
    ASSERT_NE(made, nullptr);
    // A second call must leave the program as it is; the count of 1 shows that the device was not
    // asked again.
    variant.CompileIfNeeded();
    EXPECT_EQ(variant.GetGpuProgram(), made);
    EXPECT_EQ(device.CountCalls("CreateGpuProgram"), 1);
}
