#include "Runtime/Textures/Image/JpegMemorySource.h"

#include "Runtime/Textures/Image/JpegErrorManager.h"

#include <jerror.h>

#include <cstring>

namespace
{
// The library's source record first, so the library's pointer to it is a pointer to this.
struct JpegMemorySource
{
    jpeg_source_mgr pub;
    // Supplied when the data runs out. Inside the record so decompressors on different threads
    // never share it.
    JOCTET endOfImage[2];
};

static_assert(offsetof(JpegMemorySource, pub) == 0);

void InitJpegMemorySource(j_decompress_ptr) {}

void TermJpegMemorySource(j_decompress_ptr) {}

// Called only when the library needs bytes and none are left: the data ended early.
boolean FillJpegMemoryInput(j_decompress_ptr decompressor)
{
    JpegMemorySource* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
    WARNMS(decompressor, JWRN_JPEG_EOF);
    source->endOfImage[0] = JOCTET(0xFF);
    source->endOfImage[1] = JOCTET(JPEG_EOI);
    source->pub.next_input_byte = source->endOfImage;
    source->pub.bytes_in_buffer = 2;
    return TRUE;
}

// A skip past the end of the data ends the image: the source then holds one whole end marker and
// the library has been warned once. Refilling two bytes at a time instead cost a warning per two
// bytes of a marker's length (tens of thousands for a few bytes of input) and could stop inside a
// marker.
void SkipJpegMemoryInput(j_decompress_ptr decompressor, long count)
{
    if (count <= 0)
    {
        return;
    }
    jpeg_source_mgr* source = decompressor->src;
    if (size_t(count) > source->bytes_in_buffer)
    {
        FillJpegMemoryInput(decompressor);
        return;
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void EmitJpegMessage(j_common_ptr common, int level)
{
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(common->err);
    if (level >= 0)
    {
        return; // trace messages
    }
    ++manager->warnings;
    ++manager->base.num_warnings;
    manager->lastWarningCode = manager->base.msg_code;
    manager->base.format_message(common, manager->lastMessage);
}

void OutputJpegMessage(j_common_ptr common)
{
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(common->err);
    manager->base.format_message(common, manager->lastMessage);
}

[[noreturn]] void ExitJpegError(j_common_ptr common)
{
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(common->err);
    manager->base.format_message(common, manager->lastMessage);
    std::longjmp(manager->jump, 1);
}
} // namespace

static_assert(offsetof(JpegErrorManager, base) == 0);

jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& manager)
{
    std::memset(&manager, 0, sizeof(manager));
    jpeg_std_error(&manager.base);
    manager.base.error_exit = &ExitJpegError;
    manager.base.emit_message = &EmitJpegMessage;
    manager.base.output_message = &OutputJpegMessage;
    return &manager.base;
}

void SetJpegMemorySource(jpeg_decompress_struct* decompressor, const uint8_t* data, size_t size)
{
    // Another source's record may be smaller than ours; it stays in the pool and ours joins it.
    if (decompressor->src == nullptr || decompressor->src->fill_input_buffer != &FillJpegMemoryInput)
    {
        decompressor->src = static_cast<jpeg_source_mgr*>((*decompressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    }
    jpeg_source_mgr* source = decompressor->src;
    source->init_source = &InitJpegMemorySource;
    source->fill_input_buffer = &FillJpegMemoryInput;
    source->skip_input_data = &SkipJpegMemoryInput;
    source->resync_to_restart = &jpeg_resync_to_restart;
    source->term_source = &TermJpegMemorySource;
    source->next_input_byte = data;
    source->bytes_in_buffer = data != nullptr ? size : 0;
}
