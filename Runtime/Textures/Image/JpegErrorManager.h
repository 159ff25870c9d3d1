#pragma once

// The error manager every caller of the JPEG decompressor installs: the library's default error
// exit ends the process. Errors jump back to `jump`, which the caller sets with setjmp in a frame
// that holds no object with a destructor (the jump skips destructors); warnings are counted and
// kept, never printed.

// jpeglib.h uses size_t and FILE without including their headers.
// clang-format off
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

// clang-format on

struct JpegErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
    int warnings;
    int lastWarningCode;
    char lastMessage[JMSG_LENGTH_MAX];
};

// Sets up `manager` and answers what goes into the decompressor's `err`.
jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& manager);
