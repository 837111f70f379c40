#include "engine/PageDecoder.h"

#include "engine/Resources.h"

namespace eng {

PageDecoder::~PageDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void PageDecoder::Add(std::weak_ptr<Texture> tex, std::string path) {
  {
    std::lock_guard lock(mutex_);
    if (workers_ && threads_.empty())
      for (int i = 0; i < Workers; i++) threads_.emplace_back([this] { Work(); });
    jobs_.push_back({std::move(tex), std::move(path), {}, {}});
  }
  pending_++;
  wake_.notify_one();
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
    std::lock_guard lock(mutex_);
    if (done_.empty()) return;
    j = std::move(done_.front());
    done_.pop_front();
  }
  wake_.notify_one();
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
  std::lock_guard lock(mutex_);
  return workers_;
}

void PageDecoder::SetWorkers(bool on) {
  {
    std::lock_guard lock(mutex_);
    workers_ = on;
  }
  wake_.notify_all();
}

void PageDecoder::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Decoded pages wait for the main thread at full size: only a few go ahead of it.
    wake_.wait(lock, [this] { return stop_ || (workers_ && !jobs_.empty() && Ahead() < MaxAhead); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_++;
    lock.unlock();
    Decode(job);
    lock.lock();
    busy_--;
    done_.push_back(std::move(job));
  }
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
    std::lock_guard lock(mutex_);
    if (jobs_.empty() || !done_.empty()) return;
    job = std::move(jobs_.front());
    jobs_.pop_front();
  }
  // One already decoded on demand (a pixel asked of it) needs no second decode.
  if (auto t = job.tex.lock(); t && t->IsPending()) Decode(job);
  std::lock_guard lock(mutex_);
  done_.push_back(std::move(job));
}

}  // namespace eng
