#pragma once

#include <cstddef>
#include <cstdint>

struct jpeg_decompress_struct;

// Makes the decompressor read from one buffer in memory, which must stay valid until decoding
// ends. Data that ends early gives the library's "Premature end of JPEG file" warning and an
// end-of-image marker, so a cut image decodes as far as its data goes. A decompressor keeps the
// one source record it gets on first use; it lives in the decompressor's permanent pool.
void SetJpegMemorySource(jpeg_decompress_struct* decompressor, const uint8_t* data, size_t size);
