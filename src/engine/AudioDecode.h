#pragma once
// The sound decoders behind AudioClip::Decode (engine only).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace eng {

// A file's samples, or why it cannot be read (`why` stays empty when there is no such file).
// Decoded as its extension says (".ogg", ".wav"), else as its first bytes say. Logs nothing,
// so it may run off the main thread.
std::optional<AudioClip::Pcm> DecodeAudioFile(const std::string& path, std::string& why);
// The same for a file's bytes already read; `path` only tells the kind by its extension.
std::optional<AudioClip::Pcm> DecodeAudioBytes(const std::vector<uint8_t>& bytes, const std::string& path,
                                               std::string& why);

}  // namespace eng
