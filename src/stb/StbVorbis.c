// stb_vorbis's implementation, for the engine's Ogg reader (which includes it header-only).
#include <stb_vorbis.h>
