// The web build compiles stb's implementations from Debian's libstb-dev headers; natively they
// come from libstb.so.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
