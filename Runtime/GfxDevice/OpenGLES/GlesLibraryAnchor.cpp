// Debian links with --as-needed, which drops a library no symbol references; the table finds its
// functions in the process image, so this one reference keeps the GL ES library loaded.
#include <GLES2/gl2.h>

void* GlesLibraryAnchor()
{
    return reinterpret_cast<void*>(&glGetString);
}
