#pragma once

// The error manager every caller of the JPEG decompressor installs: the library's default error
// exit ends the process. Errors jump back to `jump`, which the caller sets with setjmp in a frame
// that holds no object with a destructor (the jump skips destructors); warnings are counted and
// kept, never printed.

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>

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
