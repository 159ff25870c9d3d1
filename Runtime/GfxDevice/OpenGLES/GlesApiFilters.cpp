/*
 * Drops buffer-binding and vertex-attribute calls that would repeat what GL already holds.
 * Installation saves the driver's functions from the gGles table and puts filters in their place;
 * a filter compares a call with its cache, then returns early or updates the cache and forwards to
 * the saved function. The bound array buffer links the filters, since it is part of what
 * identifies an attribute pointer. The caches have no lock, and they must be reset when GL state
 * changes without passing through the table.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesApiFilters.h"

#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <algorithm>
#include <vector>

// The filters only OR bits in, so a bit stays set until code that uses it clears it.
uint32_t gGlesTransformDirty = 0;

namespace
{
constexpr uint32_t kTransformDirtyAll =
    kGlesTransformDirtyWorld | kGlesTransformDirtyView | kGlesTransformDirtyProjection;

// The slots index gBoundBuffers and kSlotCount gives its size. kSlotNone is -1 and must be tested
// for before indexing.
enum BufferSlot
{
    kSlotArray,
    kSlotElementArray,
    kSlotUniform,
    kSlotTransformFeedback,
    kSlotCopyWrite,
    kSlotCount,
    kSlotNone = -1
};

// The arguments of one attribute pointer call plus the array buffer bound at the time. The buffer
// matters because the pointer is then an offset into it: offset 12 in buffer 3 is not offset 12 in
// buffer 5. A cleared record has size 0, which no valid call uses, so it matches none.
struct AttribRecord
{
    uint64_t pointer;
    int32_t stride;
    uint32_t buffer;
    int32_t size;
    uint32_t type;
    uint8_t normalized;

    bool operator==(const AttribRecord&) const = default;
};

// Whether an attribute array is enabled, as far as the filter knows. Unknown (after start-up, a reset
// or a vertex array bind) lets both enable and disable through.
enum AttribState : uint8_t
{
    kAttribUnknown,
    kAttribDisabled,
    kAttribEnabled
};

struct SavedEntries
{
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer;
    PFNGLDELETEBUFFERSPROC deleteBuffers;
    PFNGLBINDVERTEXARRAYPROC bindVertexArray;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC disableVertexAttribArray;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray;
};

bool gInstalled = false;
SavedEntries gSaved{};
// Zero stands for both "nothing bound" and "not known".
uint32_t gBoundBuffers[kSlotCount] = {};
std::vector<AttribRecord> gAttribRecords;
std::vector<uint8_t> gAttribStates;

BufferSlot SlotForTarget(GLenum target)
{
    switch (target)
    {
        case GL_ARRAY_BUFFER:
            return kSlotArray;
        case GL_ELEMENT_ARRAY_BUFFER:
            return kSlotElementArray;
        case GL_UNIFORM_BUFFER:
            return kSlotUniform;
        case GL_TRANSFORM_FEEDBACK_BUFFER:
            return kSlotTransformFeedback;
        case GL_COPY_WRITE_BUFFER:
            return kSlotCopyWrite;
        default:
            // Other targets are not cached: sharing a slot with the array buffer would make a later
            // array-buffer bind of the same name look redundant.
            return kSlotNone;
    }
}

void ClearAttribRecords()
{
    std::fill(gAttribRecords.begin(), gAttribRecords.end(), AttribRecord{});
}

void GL_APIENTRY FilterBindBuffer(GLenum target, GLuint buffer)
{
    const BufferSlot slot = SlotForTarget(target);
    if (slot != kSlotNone)
    {
        // Since 0 may mean unknown, a bind of 0 is forwarded every time. After a reset, binding 7
        // twice reaches GL once.
        if (buffer != 0 && gBoundBuffers[slot] == buffer)
        {
            return;
        }
        gBoundBuffers[slot] = buffer;
    }
    gSaved.bindBuffer(target, buffer);
    gGlesTransformDirty |= kTransformDirtyAll;
}

void GL_APIENTRY FilterVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                           const void* pointer)
{
    // An index beyond the records is forwarded without caching.
    if (index < gAttribRecords.size())
    {
        const AttribRecord record{
            reinterpret_cast<uint64_t>(pointer), stride, gBoundBuffers[kSlotArray], size, type, normalized};
        if (gAttribRecords[index] == record)
        {
            return;
        }
        gAttribRecords[index] = record;
    }
    gSaved.vertexAttribPointer(index, size, type, normalized, stride, pointer);
}

void GL_APIENTRY FilterDeleteBuffers(GLsizei count, const GLuint* buffers)
{
    for (GLsizei i = 0; buffers != nullptr && i < count; ++i)
    {
        const uint32_t name = buffers[i];
        // Zero marks empty slots and records here, and GL ignores it in a delete.
        if (name == 0)
        {
            continue;
        }
        for (AttribRecord& record : gAttribRecords)
        {
            // Without this, a new buffer that gets the same name could match the old record, and
            // its pointer call would be dropped.
            if (record.buffer == name)
            {
                record = AttribRecord{};
            }
        }
        // GL unbinds a deleted buffer, and a new buffer may get its name: the cached binding must go.
        for (uint32_t& bound : gBoundBuffers)
        {
            if (bound == name)
            {
                bound = 0;
            }
        }
    }
    gSaved.deleteBuffers(count, buffers);
}

void GL_APIENTRY FilterBindVertexArray(GLuint array)
{
    // The element array binding belongs to the vertex array object, so the cached name may no
    // longer hold. Clearing the other slots as well costs at most a repeated bind.
    std::fill(std::begin(gBoundBuffers), std::end(gBoundBuffers), 0u);
    ClearAttribRecords();
    // The enabled arrays belong to the bound vertex array object.
    std::fill(gAttribStates.begin(), gAttribStates.end(), kAttribUnknown);
    gSaved.bindVertexArray(array);
}

void GL_APIENTRY FilterDisableVertexAttribArray(GLuint index)
{
    if (index < gAttribStates.size())
    {
        if (gAttribStates[index] == kAttribDisabled)
        {
            return;
        }
        gAttribStates[index] = kAttribDisabled;
    }
    gSaved.disableVertexAttribArray(index);
}

void GL_APIENTRY FilterEnableVertexAttribArray(GLuint index)
{
    if (index < gAttribStates.size())
    {
        if (gAttribStates[index] == kAttribEnabled)
        {
            return;
        }
        gAttribStates[index] = kAttribEnabled;
    }
    gSaved.enableVertexAttribArray(index);
}

// A filter is reachable only if the saved entry was not null, so the filters call the saved
// functions without a test.
template <class F>
void Install(F& entry, F& saved, F filter)
{
    saved = entry;
    if (entry != nullptr)
    {
        entry = filter;
    }
}
} // namespace

void InstallApiFilters(int32_t maxVertexAttribs)
{
    // Installing twice without this would save the filters as the driver's functions, and they
    // would then call themselves without end.
    RemoveApiFilters();
    // A negative count becomes 0, which leaves the attribute filters forwarding everything.
    const size_t count = static_cast<size_t>(std::max<int32_t>(maxVertexAttribs, 0));
    gAttribRecords.assign(count, AttribRecord{});
    gAttribStates.assign(count, kAttribUnknown);
    ResetApiFilterCaches();
    Install(gGles.glBindBuffer, gSaved.bindBuffer, &FilterBindBuffer);
    Install(gGles.glVertexAttribPointer, gSaved.vertexAttribPointer, &FilterVertexAttribPointer);
    Install(gGles.glDeleteBuffers, gSaved.deleteBuffers, &FilterDeleteBuffers);
    Install(gGles.glBindVertexArray, gSaved.bindVertexArray, &FilterBindVertexArray);
    Install(gGles.glDisableVertexAttribArray, gSaved.disableVertexAttribArray, &FilterDisableVertexAttribArray);
    Install(gGles.glEnableVertexAttribArray, gSaved.enableVertexAttribArray, &FilterEnableVertexAttribArray);
    gInstalled = true;
}

void RemoveApiFilters()
{
    // Without this test, the null pointers in gSaved would overwrite a working table.
    if (!gInstalled)
    {
        return;
    }
    // Anything written to these six entries since installation is lost here.
    gGles.glBindBuffer = gSaved.bindBuffer;
    gGles.glVertexAttribPointer = gSaved.vertexAttribPointer;
    gGles.glDeleteBuffers = gSaved.deleteBuffers;
    gGles.glBindVertexArray = gSaved.bindVertexArray;
    gGles.glDisableVertexAttribArray = gSaved.disableVertexAttribArray;
    gGles.glEnableVertexAttribArray = gSaved.enableVertexAttribArray;
    gSaved = SavedEntries{};
    gInstalled = false;
}

void ResetApiFilterCaches()
{
    std::fill(std::begin(gBoundBuffers), std::end(gBoundBuffers), 0u);
    ClearAttribRecords();
    std::fill(gAttribStates.begin(), gAttribStates.end(), kAttribUnknown);
}
