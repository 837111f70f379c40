// The web build compiles stb's implementations from Debian's libstb-dev headers; the native
// build has its own translation unit for them (src/stb).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_vorbis.h>
