#include "engine/PageDecoder.h"

#include "engine/Resources.h"

namespace eng {

void PageDecoder::Add(std::weak_ptr<Texture> tex, std::string path) {
  {
    auto lock = queue_.Locked();
    queue_.Push(lock, {std::move(tex), std::move(path), {}, {}});
  }
  pending_++;
}

void PageDecoder::Pump(bool upload, size_t partBytes) {
  // A page part way up goes on first; it counts as pending until it is all there.
  if (uploadingCounted_) {
    auto t = uploading_.lock();
    if (t && upload && !t->UploadPart(partBytes)) return;
    uploading_.reset();
    uploadingCounted_ = false;
    pending_--;
    return;
  }
  if (!HasWorkers()) DecodeOne();
  Job j;
  {
    auto lock = queue_.Locked();
    if (done_.empty()) return;
    j = std::move(done_.front());
    done_.pop_front();
  }
  queue_.Wake();
  if (auto t = j.tex.lock()) {
    // A page that does not decode stays empty: its sprites draw nothing, and it is named.
    if (j.pixels.empty() && t->IsPending()) Resources::NoteMissing(j.path + " (unreadable: " + j.why + ")");
    t->Fill(std::move(j.pixels));
    if (upload && !t->UploadPart(partBytes)) {
      uploading_ = t;
      uploadingCounted_ = true;
      return;
    }
  }
  pending_--;
}

bool PageDecoder::HasWorkers() {
  auto lock = queue_.Locked();
  return workers_;
}

void PageDecoder::SetWorkers(bool on) {
  {
    auto lock = queue_.Locked();
    workers_ = on;
  }
  queue_.Wake();
}

// Decoded pages wait for the main thread at full size: only a few go ahead of it.
bool PageDecoder::Ready(size_t running) const {
  return workers_ && done_.size() + running < size_t(MaxAhead);
}

void PageDecoder::Decode(Job& job) {
  // A texture nobody holds any more is not worth decoding.
  if (!job.tex.expired()) {
    int w = 0, h = 0;
    job.pixels = Texture::Decode(job.path, w, h, &job.why);
  }
}

// On the main thread: the next page, unless one is already waiting to be handed over.
void PageDecoder::DecodeOne() {
  Job job;
  {
    auto lock = queue_.Locked();
    auto& jobs = queue_.Queue(lock);
    if (jobs.empty() || !done_.empty()) return;
    job = std::move(jobs.front());
    jobs.pop_front();
  }
  // One already decoded on demand (a pixel asked of it) needs no second decode.
  if (auto t = job.tex.lock(); t && t->IsPending()) Decode(job);
  auto lock = queue_.Locked();
  done_.push_back(std::move(job));
}

}  // namespace eng
