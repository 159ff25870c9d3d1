/*
 * Counts how many vertex-attribute and buffer-bind calls made through gGles get past the caching
 * filters, and reads GL state back where a wrongly skipped call would show. The fixture stacks the
 * tables afresh for each test and zeroes the counts, so a test can expect absolute numbers. A test
 * then repeats a call, changes something the cached answer depends on (the bound buffer, a deleted
 * name, the vertex array) and calls again.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesApiFilters.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"

#include <memory>

// The filters sit over a counting table, which sits over the real functions: the counts are the calls
// that reached GL.
class GlesApiFilters : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        // Filters come off first and go back on last, so that they forward into the counters; a
        // counting table put over them would count the skipped calls too.
        RemoveApiFilters();
        m_Counting = std::make_unique<CountingGlesTable>();
        InstallApiFilters(Caps().gles.maxVertexAttribs);
        gGles.glBindVertexArray(0);
        gGles.glGenBuffers(2, m_Buffers);
        m_Counting->ResetCalls();
    }

    void TearDown() override
    {
        gGles.glDeleteBuffers(2, m_Buffers);
        // The filters must be off before the counting table is destroyed, and are then put back
        // over the real functions for later tests.
        RemoveApiFilters();
        m_Counting.reset();
        InstallApiFilters(Caps().gles.maxVertexAttribs);
    }

    int Calls(int entry) const { return m_Counting->Calls(entry); }

    void SetPointer(GLuint index)
    {
        gGles.glVertexAttribPointer(index, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(16));
    }

    std::unique_ptr<CountingGlesTable> m_Counting;
    GLuint m_Buffers[2] = {};
};

TEST_F(GlesApiFilters, AttributePointerReachesGLOncePerBufferAndAgainAfterDelete)
{
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
    SetPointer(0);
    SetPointer(0);
    EXPECT_EQ(Calls(GlesEntry::glVertexAttribPointer), 1);

    // The arguments are the same, but GL stores the bound array buffer with the pointer, so the
    // call has to go through.
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[1]);
    SetPointer(0);
    EXPECT_EQ(Calls(GlesEntry::glVertexAttribPointer), 2);

    // Generating again may return the same number for a new buffer, so a cache that kept the
    // deleted name would skip a needed call.
    gGles.glDeleteBuffers(1, &m_Buffers[1]);
    gGles.glGenBuffers(1, &m_Buffers[1]);
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[1]);
    SetPointer(0);
    EXPECT_EQ(Calls(GlesEntry::glVertexAttribPointer), 3);
    EXPECT_EQ(gGles.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlesApiFilters, BufferBindSkipsOnlyRepeatsOfALiveName)
{
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
    EXPECT_EQ(Calls(GlesEntry::glBindBuffer), 1);

    // Binds of 0 are not filtered: one earlier call plus these two gives 3.
    gGles.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGles.glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(Calls(GlesEntry::glBindBuffer), 3);

    // A deleted buffer's name may come back for a new buffer (binding an unused name creates one), which
    // must really be bound.
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[1]);
    gGles.glDeleteBuffers(1, &m_Buffers[1]);
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[1]);
    GLint bound = 0;
    gGles.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), m_Buffers[1]);
    EXPECT_EQ(Calls(GlesEntry::glBindBuffer), 5);
}

TEST_F(GlesApiFilters, UncachedTargetDoesNotHideAnArrayBufferBind)
{
    // The same name on another target must not count as the array buffer being bound.
    gGles.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_Buffers[0]);
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
    GLint bound = 0;
    gGles.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), m_Buffers[0]);
    gGles.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

TEST_F(GlesApiFilters, BindThatReachesGLMarksTransformsDirty)
{
    gGlesTransformDirty = 0;
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
    EXPECT_EQ(gGlesTransformDirty, kGlesTransformDirtyWorld | kGlesTransformDirtyView | kGlesTransformDirtyProjection);
    gGlesTransformDirty = 0;
    gGles.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
    EXPECT_EQ(gGlesTransformDirty, 0u);
}

TEST_F(GlesApiFilters, EnableReachesGLOnceUntilResetOrVertexArrayBind)
{
    gGles.glEnableVertexAttribArray(1);
    gGles.glEnableVertexAttribArray(1);
    EXPECT_EQ(Calls(GlesEntry::glEnableVertexAttribArray), 1);

    ResetApiFilterCaches();
    gGles.glEnableVertexAttribArray(1);
    EXPECT_EQ(Calls(GlesEntry::glEnableVertexAttribArray), 2);

    // Enable flags belong to the vertex array object, so the new one starts with attribute 1 off.
    GLuint array = 0;
    gGles.glGenVertexArrays(1, &array);
    gGles.glBindVertexArray(array);
    gGles.glEnableVertexAttribArray(1);
    EXPECT_EQ(Calls(GlesEntry::glEnableVertexAttribArray), 3);

    // Back on the default object, whose attribute 1 is still enabled: the disable must reach GL.
    gGles.glBindVertexArray(0);
    gGles.glDisableVertexAttribArray(1);
    gGles.glDisableVertexAttribArray(1);
    EXPECT_EQ(Calls(GlesEntry::glDisableVertexAttribArray), 1);
    GLint enabled = 1;
    gGles.glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    gGles.glDeleteVertexArrays(1, &array);
}

TEST_F(GlesApiFilters, AttributesPastTheCacheAlwaysReachGL)
{
    // The cache covers indices 0 to maxVertexAttribs - 1; with a limit of 11, index 11 is the
    // first one past it.
    const GLuint beyond = static_cast<GLuint>(Caps().gles.maxVertexAttribs);
    gGles.glEnableVertexAttribArray(beyond);
    gGles.glEnableVertexAttribArray(beyond);
    EXPECT_EQ(Calls(GlesEntry::glEnableVertexAttribArray), 2);
    gGles.glDisableVertexAttribArray(beyond);
}
