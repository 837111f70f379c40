#pragma once
// PageDecoder: decodes atlas pages on worker threads; Pump hands the pixels to their textures
// on the main thread, at the start of a frame. Without workers (the web build has no threads)
// Pump decodes them itself, one a call, so a screen's pages spread over the frames behind the
// fade instead of freezing one frame for all of them. Used by Resources only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "engine/WorkerQueue.h"

namespace eng {

class PageDecoder {
 public:
  // Queues a page for decoding; `tex` is filled by a later Pump.
  void Add(std::weak_ptr<Texture> tex, std::string path);
  // One page a call: uploading a whole page is the slow part of showing it, and spread over
  // frames behind a fade it stalls none of them for long. `partBytes` is what one call hands
  // the GPU of a page.
  void Pump(bool upload, size_t partBytes);
  // Pages added and not handed over yet.
  int Pending() const { return pending_; }

  // Whether worker threads decode (off: Pump decodes).
  bool HasWorkers();
  void SetWorkers(bool on);

 private:
#if defined(__EMSCRIPTEN__)
  static constexpr int Workers = 0;  // the browser build has no threads
#else
  static constexpr int Workers = 2;
#endif
  static constexpr int MaxAhead = 2;  // pages decoded or decoding, not yet handed over
  struct Job {
    std::weak_ptr<Texture> tex;
    std::string path;
    std::vector<uint8_t> pixels;
    std::string why;  // when pixels is empty
  };

  // Under the queue's lock: whether a worker may start the next page while `running` decode.
  bool Ready(size_t running) const;
  static void Decode(Job& job);
  void DecodeOne();

  // Guarded by the queue's lock:
  std::deque<Job> done_;
#if defined(__EMSCRIPTEN__)
  bool workers_ = false;
#else
  bool workers_ = true;
#endif
  int pending_ = 0;                   // main thread only
  std::weak_ptr<Texture> uploading_;  // main thread only
  bool uploadingCounted_ = false;     // `uploading_` still counts in pending_
  // Last, so its threads stop before what they hand their pages to goes.
  WorkerQueue<Job> queue_{Workers, Decode, [this](Job&& j) { done_.push_back(std::move(j)); },
                          [this](size_t running) { return Ready(running); }};
};

}  // namespace eng
