#pragma once
// BrowserImages: in a web page, atlas pages decode in the browser's own image decoder
// (createImageBitmap, off the main thread) and go to WebGL straight from the bitmap, instead
// of decoding in wasm on the page's one thread. Only in the web build.

#include <memory>
#include <string>

namespace eng {

class Texture;

namespace BrowserImages {

// Starts decoding `path` for the pending texture; false when the browser cannot (then the
// caller decodes it itself).
bool Add(const std::weak_ptr<Texture>& tex, const std::string& path);
// Hands decoded pages to their textures, one a call, or all that are ready when `!oneAtATime`.
// A page the browser could not decode goes to `fallback`.
void Pump(bool oneAtATime, void (*fallback)(const std::weak_ptr<Texture>&, const std::string&));
// Pages on their way.
int Pending();
// The next page to hand over is still in the browser's decoder.
bool Waiting();

}  // namespace BrowserImages
}  // namespace eng
