// The implementations of the stb headers we use, compiled here from Debian's libstb-dev
// headers, so the build needs no distribution's prebuilt stb library.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
