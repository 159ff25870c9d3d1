/*
 * Sets state on a recording Metal device, draws through the fixture's helper, and checks what
 * reached the encoder: pipeline and depth-stencil descriptors, draw records, buffer bindings and
 * statistics. A descriptor or draw record can be read only after a draw, so the tests set state,
 * draw, then look at the last record. Caches, passes and frame counters keep growing within a
 * test, which is why many checks compare a count with an earlier one or index a draw by its
 * position. Later tests update buffers directly, and the last ones build programs from source or
 * prefixed text and delete the results themselves.
 */
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/tests/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace MetalTesting;

namespace
{
// The expected factors, operations and masks are Metal's own enum values, for example 4 and 5 for
// source alpha and one minus source alpha, and 2 for reverse subtract. One and zero with add
// leaves the target's old colour out, so blending is off at mask 15. The same factors with mask 7
// keep it on.
TEST_F(MetalDrawFixture, BlendDescriptionsDecideBlendingFactorsAndWriteMask)
{
    struct Case
    {
        const char* what;
        BlendStateDesc blend;
        bool enabled;
        uint32_t writeMask;
        uint32_t rgbOperation;
        uint32_t sourceFactor;
        uint32_t destinationFactor;
    };

    auto blend = [](uint8_t src, uint8_t dst, uint8_t op, uint32_t mask)
    {
        BlendStateDesc desc;
        desc.srcBlend = src;
        desc.dstBlend = dst;
        desc.blendOp = op;
        desc.renderTargetWriteMask = mask;
        return desc;
    };
    // The last row passes operation 9, which has no entry of its own in the expected results: it
    // comes out as operation 0, the same as kBlendOpAdd, with blending still enabled.
    const Case cases[] = {
        {"opaque, mask 7", blend(kBlendOne, kBlendZero, kBlendOpAdd, 7), true, 7, 0, 1, 0},
        {"opaque, mask 15", blend(kBlendOne, kBlendZero, kBlendOpAdd, 15), false, 15, 0, 1, 0},
        {"alpha blend", blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOpAdd, 15), true, 15, 0, 4, 5},
        {"dst colour, reverse subtract", blend(kBlendDstColor, kBlendSrcColor, kBlendOpRevSub, 15), true, 15, 2, 6, 2},
        {"logical operation", blend(kBlendOne, kBlendOne, 9, 15), true, 15, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const InternedBlendState* state = device->CreateBlendState(c.blend);
        // Asking again with an equal description must give the same object, so a state's address
        // can stand for its contents.
        EXPECT_EQ(device->CreateBlendState(c.blend), state);
        device->SetBlendState(state, 0.5f);
        Draw();
        const RenderPipelineColorAttachmentDescriptor& color = LastPipeline().colorAttachments[0];
        // The attachment's format comes from the drawable being rendered to, not from the blend
        // description.
        EXPECT_EQ(color.pixelFormat, shell->GetDrawable()->GetPixelFormat());
        EXPECT_EQ(color.blendingEnabled, c.enabled);
        EXPECT_EQ(color.writeMask, c.writeMask);
        EXPECT_EQ(color.rgbBlendOperation, c.rgbOperation);
        EXPECT_EQ(color.sourceRGBBlendFactor, c.sourceFactor);
        EXPECT_EQ(color.destinationRGBBlendFactor, c.destinationFactor);
    }
    int alphaRef = -1;
    // The index has to be found before the array is read: it starts at -1, and the assertion stops
    // the test before that value could be used as a subscript. The scalar reference 0.5 passed
    // with the blend state is spread over all four components.
    ASSERT_TRUE(GetBuiltinVectorIndex("_glesAlphaTestReference", &alphaRef));
    EXPECT_EQ(device->GetBuiltinValues().vectors[alphaRef], Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST_F(MetalDrawFixture, PipelinesAreCachedByKeyAndLabelledByTheFragmentProgram)
{
    device->SetGpuProgramName(fragmentProgram, "Tinted");
    Draw();
    // Kept for the comparison at the end, where a draw that differs only in its stride must get
    // another pipeline.
    RenderPipelineState* first = Draws().back().pipeline;
    EXPECT_EQ(first->GetLabel(), "Tinted");
    EXPECT_EQ(LastPipeline().vertexFunction, vertexProgram->GetFunction());
    EXPECT_EQ(LastPipeline().fragmentFunction, fragmentProgram->GetFunction());

    // Only streams 0 to 3 enter the key: a fifth stream's stride changes nothing.
    VertexStreamSource streams[5] = {{vertices, 12}, {vertices, 12}, {vertices, 12}, {vertices, 12}, {vertices, 20}};
    DrawBuffersRange range;
    range.indexCount = 3;
    device->DrawBuffers(indices, streams, 5, &range, 1, positionOnly, positionBinding);
    // Counted after the first draw with five streams, so the pipeline that draw needed is already
    // included and the next draw must add none.
    const int32_t made = shell->GetDevice().GetPipelinesMade();
    streams[4].stride = 36;
    device->DrawBuffers(indices, streams, 5, &range, 1, positionOnly, positionBinding);
    // Draw 0 is the labelled one at the top; draws 1 and 2 are the pair with five streams, whose
    // fifth stride goes from 20 to 36.
    EXPECT_EQ(Draws()[1].pipeline, Draws()[2].pipeline);
    EXPECT_EQ(shell->GetDevice().GetPipelinesMade(), made);
    // Each pipeline is set on the encoder once, however many draws use it.
    EXPECT_EQ(Passes().back().pipelineSets, 2);

    // A stride of stream 0 is part of the key.
    Draw(1, nullptr, 16);
    EXPECT_NE(Draws().back().pipeline, first);
    // Stream 0 sits at buffer index 1, because index 0 belongs to the constant block, so its
    // stride is looked up in layout 1.
    EXPECT_EQ(LastPipeline().vertexDescriptor.layouts.at(1).stride, 16u);
}

// Cache keys hold program addresses. An entry that outlived its program could match a different
// program later allocated at the same address, so destroying a program has to remove its entries
// and leave the others.
TEST_F(MetalDrawFixture, DestroyingAProgramForgetsItsPipelines)
{
    GpuProgramMetal* other = CreateMetalProgramFromSource(kShaderFragment, kFragmentSource, "fs_main");
    UsePrograms(vertexProgram, other);
    Draw();
    // Switching back before the destruction means that the program being destroyed is no longer
    // the current one.
    UsePrograms(vertexProgram, fragmentProgram);
    Draw();
    ASSERT_EQ(device->GetStateCaches().pipelines.size(), 2u);
    device->DestroyGpuProgram(other);
    // Asserted rather than expected, because the next line dereferences the first entry.
    ASSERT_EQ(device->GetStateCaches().pipelines.size(), 1u);
    EXPECT_EQ(device->GetStateCaches().pipelines.begin()->first.fragmentProgram, fragmentProgram);
    Draw();
    // All three draws land in the same pass: one with each program, and one after the destruction
    // that shows the surviving pipeline still works.
    EXPECT_EQ(Passes().back().draws.size(), 3u);
}

// A failed creation is stored as a null pipeline under its key. The second draw finds that entry,
// so it neither tries again nor repeats the message, and both draws are dropped.
TEST_F(MetalDrawFixture, AFailedPipelineIsReportedOnceAndDrawsNothing)
{
    // This must be set before the first draw, since a pipeline that was already cached would be
    // used without asking the device.
    shell->GetDevice().SetFailPipelines(true);
    ScopedReportCapture capture;
    Draw();
    Draw();
    EXPECT_EQ(
        CountLines(capture, "Metal: Error creating pipeline state: Pipeline creation failed\nthe test asked for it\n"),
        1);
    EXPECT_TRUE(Passes().back().draws.empty());
    // Two failed draws count as one pipeline set, in the same way that successful draws sharing a
    // pipeline do.
    EXPECT_EQ(Passes().back().pipelineSets, 1);
    EXPECT_EQ(device->GetStateCaches().pipelines.size(), 1u);
    EXPECT_EQ(device->GetStateCaches().pipelines.begin()->second, nullptr);
}

// Only the back face has a stencil function, so the face that ends up enabled shows whether the
// two were exchanged. In the table that happens in one case, system 8.0 with an inverted
// projection; 8.1 and 9.0 keep the faces in place with the same projection.
TEST_F(MetalDrawFixture, StencilFacesFollowTheSystemVersionUnderAnInvertedProjection)
{
    struct Case
    {
        int major, minor;
        bool invert;
        bool front, back;
    };

    const Case cases[] = {
        {9, 0, false, false, true}, {9, 0, true, false, true}, {8, 1, true, false, true},
        {8, 0, false, false, true}, {8, 0, true, true, false},
    };
    StencilStateDesc stencil;
    stencil.stencilFuncFront = kFuncDisabled;
    stencil.stencilFuncBack = kFuncEqual;
    stencil.stencilFailOpBack = kStencilOpZero;
    stencil.stencilPassOpBack = kStencilOpIncrWrap;
    stencil.readMask = 0x0F;
    uint8_t writeMask = 0;
    for (const Case& c : cases)
    {
        // Both settings have to be in place before the draw, which is where the descriptor under
        // test gets made.
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " invert " << c.invert);
        shell->SetSystemVersion(c.major, c.minor);
        device->SetInvertProjectionMatrix(c.invert);
        // A state of its own per case: the system version is not part of the cache key.
        stencil.writeMask = ++writeMask;
        // The reference value differs per system version, 90 for 9.0 and 81 for 8.1, so a value
        // left over from another version would be noticed.
        device->SetStencilState(device->CreateStencilState(stencil), c.major * 10 + c.minor);
        Draw();
        const DepthStencilDescriptor& desc = LastDepthStencil();
        EXPECT_EQ(desc.hasFrontFaceStencil, c.front);
        EXPECT_EQ(desc.hasBackFaceStencil, c.back);
        // Whichever face is enabled must carry the back face's settings. In Metal's numbering
        // these are 2 for equal, 1 for zero and 6 for increment with wrap.
        const StencilDescriptor& face = c.front ? desc.frontFaceStencil : desc.backFaceStencil;
        EXPECT_EQ(face.stencilCompareFunction, 2u);
        EXPECT_EQ(face.stencilFailureOperation, 1u);
        EXPECT_EQ(face.depthStencilPassOperation, 6u);
        EXPECT_EQ(face.readMask, 0x0Fu);
        EXPECT_EQ(face.writeMask, writeMask);
        // Metal keeps depth and stencil in one descriptor, so the depth half set up by the fixture
        // has to survive each change of the stencil half.
        EXPECT_EQ(desc.depthCompareFunction, 3u); // LessEqual
        EXPECT_TRUE(desc.depthWriteEnabled);
        EXPECT_EQ(Draws().back().stencilReference, uint32_t(c.major * 10 + c.minor));
    }
    // Five cases have raised writeMask from 0 to 5, so the last label must be DepthState_#5.
    EXPECT_EQ(LastDepthStencil().label, "DepthState_#" + std::to_string(writeMask));
}

struct MetalDrawWithoutDepthFixture : MetalDrawFixture
{
    // Keeps the base fixture from setting a depth state, which the test below relies on and
    // asserts first.
    bool SetsDepthState() const override { return false; }
};

// The draw itself supplies a depth state when none is current. That state compares with 7, Metal's
// always, writes no depth, and stays current afterwards, so the last line can read it from the
// device.
TEST_F(MetalDrawWithoutDepthFixture, ADrawWhenNoDepthStateWasEverSetDrawsWithDepthOff)
{
    ASSERT_EQ(device->GetCurrentDepthState(), nullptr);
    Draw();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(LastDepthStencil().depthCompareFunction, 7u);
    EXPECT_FALSE(LastDepthStencil().depthWriteEnabled);
    EXPECT_EQ(device->GetCurrentDepthState()->sourceState.depthWrite, 0);
}

// The three draws build on each other: nothing is reset in between, so the last one still has the
// inverted projection and the wireframe from the second.
TEST_F(MetalDrawFixture, RasterStateTakesTheForcedCullGlobalBiasAndWinding)
{
    RasterStateDesc raster;
    raster.cullMode = kCullBack;
    raster.depthBias = 2;
    raster.slopeScaledDepthBias = 1.5f;
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetGlobalDepthBias(1.0f, 0.5f);
    Draw();
    EXPECT_EQ(Draws().back().cullMode, 2u);
    EXPECT_EQ(Draws().back().winding, 0u);
    // The global bias is added to the state's own: 2 + 1 = 3 for the constant part and 1.5 + 0.5 =
    // 2 for the slope.
    EXPECT_FLOAT_EQ(Draws().back().depthBias, 3.0f);
    EXPECT_FLOAT_EQ(Draws().back().slopeScale, 2.0f);

    device->SetInvertProjectionMatrix(true);
    device->SetWireframe(true);
    Draw();
    // The inverted projection turns the winding from 0, clockwise, to 1, counterclockwise, so that
    // back-face culling still removes the same faces.
    EXPECT_EQ(Draws().back().winding, 1u);
    EXPECT_EQ(Draws().back().fillMode, 1u);

    device->SetForcedCullMode(kCullOff);
    Draw();
    // The forced mode wins over the state's kCullBack without a new raster state. With culling off
    // the winding is back at 0 even though the projection is still inverted.
    EXPECT_EQ(Draws().back().cullMode, 0u);
    EXPECT_EQ(Draws().back().winding, 0u);
}

TEST_F(MetalDrawFixture, PrimitiveCountsFollowTheTopologyAndRangesAddBatches)
{
    struct Case
    {
        int32_t topology;
        bool indexed;
        int32_t count;
        PrimitiveType primitive;
        int32_t primitives;
    };

    // The last column follows from the count: 6 / 3 = 2 triangles, 6 - 2 = 4 in a strip, 8 / 4 = 2
    // quads counted as 4 triangles, 6 / 2 = 3 lines, 5 - 1 = 4 in a line strip, and one per point.
    const Case cases[] = {
        {kPrimitiveTriangles, true, 6, kPrimitiveTypeTriangle, 2},
        {kPrimitiveTriangleStrip, false, 6, kPrimitiveTypeTriangleStrip, 4},
        {kPrimitiveQuads, true, 8, kPrimitiveTypeTriangle, 4},
        {kPrimitiveLines, true, 6, kPrimitiveTypeLine, 3},
        {kPrimitiveLineStrip, false, 5, kPrimitiveTypeLineStrip, 4},
        {kPrimitivePoints, false, 7, kPrimitiveTypePoint, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.topology);
        DrawBuffersRange range;
        range.topology = c.topology;
        // Indexed cases start at byte 4 and non-indexed ones at vertex 2, so a start that is
        // ignored or mixed up shows. The longest indexed case ends at 4 + 8 * 2 = 20 bytes, within
        // the 24 of the index buffer.
        range.indexCount = c.indexed ? c.count : 0;
        range.firstIndexByte = c.indexed ? 4 : 0;
        range.firstVertex = c.indexed ? 0 : 2;
        range.vertexCount = c.indexed ? 4 : c.count;
        // This is a copy on purpose: the frame's counters go on growing over the cases, and each
        // case checks only what its own draw added.
        const GfxDeviceStats::DrawStats before = device->GetFrameStats().m_Draw;
        Draw(1, &range, 12, nullptr, nullptr, c.indexed);
        const GfxDeviceStats::DrawStats& after = device->GetFrameStats().m_Draw;
        EXPECT_EQ(after.drawCounters[1] - before.drawCounters[1], c.primitives);
        EXPECT_EQ(after.drawCounters[3] - before.drawCounters[3], range.vertexCount);
        const DrawRecord& draw = Draws().back();
        EXPECT_EQ(draw.primitive, c.primitive);
        EXPECT_EQ(draw.indexed, c.indexed);
        EXPECT_EQ(draw.count, uint32_t(c.count));
        EXPECT_EQ(c.indexed ? draw.indexBufferOffset : draw.vertexStart, c.indexed ? 4u : 2u);
    }

    DrawBuffersRange two[2];
    two[0].indexCount = 3;
    two[1].indexCount = 6;
    const GfxDeviceStats::DrawStats before = device->GetFrameStats().m_Draw;
    Draw(2, two);
    const GfxDeviceStats::DrawStats& after = device->GetFrameStats().m_Draw;
    // Two ranges are one draw call but raise counter 0 by 2. Counter 2 rises by 3, one triangle
    // from the 3 indices and two from the 6.
    EXPECT_EQ(after.drawCalls - before.drawCalls, 1);
    EXPECT_EQ(after.drawCounters[0] - before.drawCounters[0], 2);
    EXPECT_EQ(after.drawCounters[2] - before.drawCounters[2], 3);
}

// The base vertex is applied as a byte offset when a stream is bound. Ranges 0 and 1 share base
// vertex 0 and so one binding; range 2 needs its own at 10 * 12 = 120 bytes.
TEST_F(MetalDrawFixture, VertexStreamsAreBoundOncePerBaseVertex)
{
    DrawBuffersRange ranges[3];
    ranges[2].baseVertex = 10;
    for (DrawBuffersRange& range : ranges)
    {
        range.indexCount = 3;
    }
    Draw(3, ranges);
    std::vector<size_t> offsets;
    for (const auto& [index, binding] : Passes().back().vertexBufferSets)
    {
        EXPECT_EQ(index, 1u);
        offsets.push_back(binding.offset);
    }
    EXPECT_EQ(offsets, (std::vector<size_t>{0, 120}));
    EXPECT_EQ(Draws().size(), 3u);

    // The binding cache outlives the call; an invalidated state binds the streams again.
    Draw(1, ranges + 2);
    // The stream was left bound at offset 120 by the first call, which is exactly what this range
    // needs, so no third binding is recorded.
    EXPECT_EQ(Passes().back().vertexBufferSets.size(), 2u);
    device->InvalidateState();
    Draw(1, ranges + 2);
    ASSERT_EQ(Passes().back().vertexBufferSets.size(), 3u);
    EXPECT_EQ(Passes().back().vertexBufferSets[2].second.offset, 120u);
}

// A shader input that the mesh cannot feed still needs a valid attribute. It is pointed at buffer
// index 5, after the four vertex streams at 1 to 4, where one constant value serves all vertices.
TEST_F(MetalDrawFixture, AChannelTheMeshLacksIsReadFromTheConstantDefaultStream)
{
    // Fixed inputs: position in slot 0, the normal in slot 2; the mesh has no normals.
    ShaderChannelBindings fixed;
    fixed.Bind(kShaderChannelVertex, 0);
    fixed.Bind(kShaderChannelNormal, 2);
    Draw(1, nullptr, 12, nullptr, &fixed);
    const VertexDescriptor& vertex = LastPipeline().vertexDescriptor;
    ASSERT_EQ(vertex.attributes.size(), 2u);
    EXPECT_EQ(vertex.attributes.at(0).bufferIndex, 1u);
    EXPECT_EQ(vertex.attributes.at(0).format, kVertexFormatFloat3);
    // The normal is bound to slot 2 but becomes attribute 1: fixed inputs are numbered without
    // gaps, in the same way as the generated vertex programs number theirs.
    EXPECT_EQ(vertex.attributes.at(1).bufferIndex, 5u);
    EXPECT_EQ(vertex.attributes.at(1).format, kVertexFormatFloat4);
    const VertexBufferLayoutDescriptor& layout = vertex.layouts.at(5);
    EXPECT_EQ(layout.stride, 16u);
    // Metal requires a step rate of 0 with the constant step function. The stride of 16 is the
    // size of the single float4 that gets read.
    EXPECT_EQ(layout.stepFunction, kVertexStepFunctionConstant);
    EXPECT_EQ(layout.stepRate, 0u);
    Buffer* defaultStream = Draws().back().vertexBuffers[5].buffer;
    ASSERT_NE(defaultStream, nullptr);
    float values[4];
    std::memcpy(values, defaultStream->GetContents(), sizeof(values));
    EXPECT_EQ(Vector4f(values[0], values[1], values[2], values[3]), Vector4f(1, 1, 1, 1));

    // Generic attributes are numbered by their slot minus 12; a bound mesh channel needs no default.
    ShaderChannelBindings generic;
    generic.Bind(kShaderChannelVertex, 15);
    Draw(1, nullptr, 12, nullptr, &generic);
    // Slot 15 becomes attribute 15 - 12 = 3.
    EXPECT_EQ(LastPipeline().vertexDescriptor.attributes.count(3), 1u);
    EXPECT_EQ(LastPipeline().vertexDescriptor.layouts.count(5), 0u);
    EXPECT_EQ(Draws().back().vertexBuffers[5].buffer, defaultStream); // the encoder keeps what was set
}

TEST_F(MetalDrawFixture, NothingIsDrawnWithoutADeclarationOrAnOpenTarget)
{
    VertexStreamSource stream{vertices, 12};
    DrawBuffersRange range;
    range.indexCount = 3;
    // A null declaration is the only thing wrong with this call: buffers, range and bindings would
    // otherwise draw.
    device->DrawBuffers(indices, &stream, 1, &range, 1, nullptr, positionBinding);
    for (const RenderPassRecord& pass : Passes())
    {
        EXPECT_TRUE(pass.draws.empty());
    }

    // Index ranges past the index buffer's 24 bytes draw nothing; the others still draw.
    DrawBuffersRange ranges[3];
    // Indices take two bytes: 12 of them end exactly at 24 and are drawn, 3 from byte 20 would end
    // at 26, and 13 from the start would end at 26 as well.
    ranges[0].indexCount = 12;
    ranges[1].indexCount = 3;
    ranges[1].firstIndexByte = 20;
    ranges[2].indexCount = 13;
    Draw(3, ranges);
    ASSERT_EQ(Passes().back().draws.size(), 1u);
    EXPECT_EQ(Passes().back().draws[0].count, 12u);

    MetalEndRenderPass();
    // Taken after the pass has ended, so an equal count later shows that the draw did not open a
    // pass of its own.
    const size_t passes = Passes().size();
    Draw();
    EXPECT_EQ(Passes().size(), passes);
    EXPECT_EQ(Passes().back().draws.size(), 1u);
    // Of the three attempts only the one with an open pass and a declaration counts as a draw
    // call, even though two of its ranges were refused.
    EXPECT_EQ(device->GetFrameStats().m_Draw.drawCalls, 1);
}

// A buffer keeps its Metal buffer when the usage is 1 or 2, the same as before, and the size is
// unchanged. In the other cases a new Metal buffer takes its place, so an address fetched earlier
// must not be relied on after an update.
TEST_F(MetalDrawFixture, BufferUpdatesWriteInPlaceOnlyForDynamicUsagesOfEqualSize)
{
    struct Case
    {
        const char* what;
        int32_t firstUsage;
        int32_t secondUsage;
        size_t secondSize;
        bool inPlace;
    };

    const Case cases[] = {
        {"static, same size", 0, 0, 16, false},  {"dynamic, same size", 1, 1, 16, true},
        {"streamed, same size", 2, 2, 16, true}, {"dynamic, other size", 1, 1, 32, false},
        {"usage changes", 1, 2, 16, false},
    };
    // Both arrays are 32 bytes long because the largest second upload reads that many; the first
    // upload takes only 16.
    const uint8_t first[32] = {1, 2, 3};
    const uint8_t second[32] = {9, 8, 7};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* buffer = static_cast<BufferMetalImpl<VertexBuffer>*>(device->CreateVertexBuffer());
        device->UpdateVertexBuffer(buffer, c.firstUsage, 0, 16, first, 0);
        Buffer* before = buffer->GetMetalBuffer();
        before->Retain(); // keeps the address from being reused
        const GfxDeviceStats::DrawStats stats = device->GetFrameStats().m_Draw;
        device->UpdateVertexBuffer(buffer, c.secondUsage, 0, c.secondSize, second, 0);
        EXPECT_EQ(buffer->GetMetalBuffer() == before, c.inPlace);
        EXPECT_EQ(buffer->GetBufferSize(), c.secondSize);
        // The new contents must arrive whichever way the update went, and each update counts as
        // one upload of its full size.
        EXPECT_EQ(static_cast<const uint8_t*>(buffer->GetMetalBuffer()->GetContents())[0], 9);
        EXPECT_EQ(device->GetFrameStats().m_Draw.vertexBufferUploads, stats.vertexBufferUploads + 1);
        EXPECT_EQ(device->GetFrameStats().m_Draw.vertexBufferUploadBytes,
                  stats.vertexBufferUploadBytes + int32_t(c.secondSize));
        // Balances the extra reference taken above, which is the test's own and separate from the
        // one the buffer held.
        before->Release();
        device->DeleteVertexBuffer(buffer);
    }
}

TEST_F(MetalDrawFixture, WritesPointIntoTheBufferAndRefuseRangesPastIt)
{
    struct Case
    {
        size_t offset;
        size_t size;
        bool given;
    };

    // A range is accepted when it ends at or before byte 16. So 16+0 is accepted as an empty range
    // at the very end, while 17+0 is refused although it is empty too, and 8+9 runs one byte over.
    const Case cases[] = {{0, 16, true}, {8, 8, true},   {16, 0, true},
                          {8, 9, false}, {17, 0, false}, {0, SIZE_MAX, false}};
    auto* vertex = static_cast<BufferMetalImpl<VertexBuffer>*>(device->CreateVertexBuffer());
    auto* index = static_cast<BufferMetalImpl<IndexBuffer>*>(device->CreateIndexBuffer());
    // Null data with a size gives the buffer its 16 bytes of storage without any contents to copy.
    device->UpdateVertexBuffer(vertex, 2, 0, 16, nullptr, 0);
    device->UpdateIndexBuffer(index, 2, 0, 16, nullptr, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
        void* v = device->BeginWriteVertices(vertex, c.offset, c.size);
        void* i = device->BeginWriteIndices(index, c.offset, c.size);
        EXPECT_EQ(v, c.given ? static_cast<uint8_t*>(vertex->GetMetalBuffer()->GetContents()) + c.offset : nullptr);
        EXPECT_EQ(i, c.given ? static_cast<uint8_t*>(index->GetMetalBuffer()->GetContents()) + c.offset : nullptr);
    }
    // One upload comes from the update that sized the buffer and three from the accepted writes;
    // refused writes are not counted.
    EXPECT_EQ(device->GetFrameStats().m_Draw.indexBufferUploads, 1 + 3);
    // A never-filled buffer has nothing to write into.
    VertexBuffer* empty = device->CreateVertexBuffer();
    EXPECT_EQ(device->BeginWriteVertices(empty, 0, 0), nullptr);
    // The fixture's own vertex buffer is the third, next to the two created here.
    EXPECT_EQ(device->GetLiveVertexBufferCount(), 3);
    device->DeleteVertexBuffer(empty);
    device->DeleteVertexBuffer(vertex);
    device->DeleteIndexBuffer(index);
}

// Equal layouts share one declaration, so the fixture's position-only declaration comes back for a
// layout filled in here by hand. The colour's offset of 12 is the size of the three position
// floats before it.
TEST_F(MetalDrawFixture, VertexDeclarationsAreOnePerLayout)
{
    // The braces give the channels that are not set defined values, which matters because the
    // layout is compared as a whole.
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    EXPECT_EQ(device->GetVertexDeclaration(layout), positionOnly);
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    VertexDeclaration* withColor = device->GetVertexDeclaration(layout);
    EXPECT_NE(withColor, positionOnly);
    EXPECT_EQ(static_cast<VertexDeclarationMetal*>(withColor)->GetLayout().channels[kShaderChannelColor].offset, 12);
}

// A pure table lookup that needs no device. Pairs without an entry give kVertexFormatInvalid, such
// as dimension 0 or a single half, while a colour of dimension 1 still counts as four normalized
// bytes.
TEST(MetalVertexFormats, FollowTheChannelFormatAndDimension)
{
    struct Case
    {
        uint8_t format;
        uint8_t dimension;
        VertexFormat expected;
    };

    const Case cases[] = {
        {kChannelFormatFloat, 1, kVertexFormatFloat},    {kChannelFormatFloat, 4, kVertexFormatFloat4},
        {kChannelFormatFloat, 0, kVertexFormatInvalid},  {kChannelFormatHalf, 1, kVertexFormatInvalid},
        {kChannelFormatHalf, 3, kVertexFormatHalf3},     {kChannelFormatColor, 1, kVertexFormatUChar4Normalized},
        {kChannelFormatByte, 2, kVertexFormatUChar2},    {kChannelFormatByte, 4, kVertexFormatUChar4},
        {kChannelFormatUInt32, 1, kVertexFormatInvalid},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MetalVertexFormatTable(c.format, c.dimension), c.expected)
            << int(c.format) << "x" << int(c.dimension);
    }
}

// ---- programs ----

TEST_F(MetalDeviceFixture, ProgramsFromSourceNeedALibraryAndTheirEntryPoint)
{
    // A null firstLine means that nothing may be reported. Warnings still give a program along
    // with a report, whereas a failed compilation or a missing entry point gives null.
    struct Case
    {
        const char* what;
        RecordingDevice::CompileOutcome outcome;
        const char* entry;
        bool made;
        const char* firstLine;
    };

    const Case cases[] = {
        {"compiles", RecordingDevice::CompileOutcome::Succeed, "fs_main", true, nullptr},
        {"warnings", RecordingDevice::CompileOutcome::Warn, "fs_main", true,
         "Compilation succeeded with warnings\n\n\n"},
        {"fails", RecordingDevice::CompileOutcome::Fail, "fs_main", false,
         "Compilation failed\nprogram_source: error: the test asked for it\n\n"},
        {"no entry", RecordingDevice::CompileOutcome::Succeed, "missing", false,
         "Metal: Failed to get shader entry point 'missing'\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shell->GetDevice().SetCompileOutcome(c.outcome);
        // A new capture per case, so lines[0] is that case's own first report.
        ScopedReportCapture capture;
        GpuProgramMetal* program = CreateMetalProgramFromSource(kShaderFragment, kFragmentSource, c.entry);
        EXPECT_EQ(program != nullptr, c.made);
        if (program != nullptr)
        {
            EXPECT_EQ(program->GetShaderType(), kShaderFragment);
            EXPECT_EQ(program->GetImplType(), kShaderFragment);
            EXPECT_EQ(program->GetFunction()->GetName(), "fs_main");
            EXPECT_TRUE(program->IsSupported());
        }
        const auto& lines = capture.GetConsoleLines();
        // The caller owns the program; for the failed cases this deletes null, which C++ allows.
        delete program;
        if (c.firstLine == nullptr)
        {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.firstLine);
        // A compiler message is followed by the source, line by line.
        if (c.outcome != RecordingDevice::CompileOutcome::Succeed)
        {
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[1], std::string(kFragmentSource) + "\n");
        }
    }
}

// Unlike building from source, this returns a program even when nothing usable comes out; callers
// have to ask IsSupported. The kind is vertex only for the metal_vs prefix, and other text counts
// as a fragment program.
TEST_F(MetalDeviceFixture, TextProgramsTakeTheirKindFromThePrefixAndAlwaysExist)
{
    struct Case
    {
        std::string text;
        RecordingDevice::CompileOutcome outcome;
        int32_t shaderType;
        bool supported;
    };

    const std::string body = "\nfloat4 xlatMtlMain(int x) { return x; }";
    // The unsupported rows cover separate causes: source without the expected entry point, a
    // failed compilation, a prefix with nothing after it, and empty text.
    const Case cases[] = {
        {"metal_vs" + body, RecordingDevice::CompileOutcome::Succeed, kShaderVertex, true},
        {"metal_fs" + body, RecordingDevice::CompileOutcome::Succeed, kShaderFragment, true},
        {"other_vs" + body, RecordingDevice::CompileOutcome::Succeed, kShaderFragment, true},
        {"metal_vs\nfloat4 main() {}", RecordingDevice::CompileOutcome::Succeed, kShaderVertex, false},
        {"metal_vs" + body, RecordingDevice::CompileOutcome::Fail, kShaderVertex, false},
        {"metal_vs", RecordingDevice::CompileOutcome::Succeed, kShaderVertex, false},
        {"", RecordingDevice::CompileOutcome::Succeed, kShaderFragment, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        shell->GetDevice().SetCompileOutcome(c.outcome);
        ScopedReportCapture capture;
        GpuProgramMetal* program = MetalCreateProgramFromText(c.text.data(), c.text.size());
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->GetShaderType(), c.shaderType);
        EXPECT_EQ(program->IsSupported(), c.supported);
        EXPECT_EQ(program->GetReservedValue(), 2);
        // The prefix and its newline take 8 + 1 = 9 characters, hence the substring from 9. The
        // check also protects that call: substr throws for a start beyond the end, as it would for
        // the empty text and the bare prefix.
        if (c.supported)
        {
            // The layer compiles what follows the prefix line, and the function is the fixed entry.
            EXPECT_EQ(shell->GetDevice().GetLastCompiledSource(), c.text.substr(9));
            EXPECT_EQ(program->GetFunction()->GetName(), "xlatMtlMain");
        }
        delete program;
    }

    // The device builds "metal_" texts through the creator it registers.
    RegisterGfxDeviceMetalCreator();
    // Set again so that this part does not depend on which outcome the last row of the table left
    // behind.
    shell->GetDevice().SetCompileOutcome(RecordingDevice::CompileOutcome::Succeed);
    ProgramBuildResult output;
    GpuProgram* built = CreateGpuProgramFromText("metal_fs" + body, kGfxRendererMetal, output);
    // The factory returns the base type, so the cast is what shows that the Metal creator was the
    // one used.
    ASSERT_NE(dynamic_cast<GpuProgramMetal*>(built), nullptr);
    EXPECT_TRUE(built->IsSupported());
    delete built;
    // The creators are registered globally, so both are cleared to keep them from reaching tests
    // that run later in the same process.
    RegisterRealGfxDeviceCreator(kGfxRendererMetal, nullptr);
    RegisterGpuProgramCreator(kGpuProgramMetal, nullptr);
}
} // namespace
