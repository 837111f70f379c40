#pragma once
// WorkerQueue: a few threads that take jobs off a queue, first in first out, work each one
// without the lock and hand it back under the lock. The threads start with the first job;
// Stop (and the destructor) drops the jobs not started, lets the running ones finish and joins.
//
// The owner keeps what it needs beside the queue (finished results, switches) under the same
// lock, and may look into or take from the queue itself: a main thread that decodes the next
// job sooner than a worker would, or a queue with no threads at all (the web build), whose
// jobs wait for the owner. `ready(running)`, asked under the lock with the number of jobs on
// workers now, holds the queue back while false; after changing what it asks, the owner calls
// Wake.
//
// Every call that takes a Lock expects the one Locked returned, held.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

template <class Job>
class WorkerQueue {
 public:
  using Lock = std::unique_lock<std::mutex>;

  // `work` runs a job on a worker, without the lock; `done` then takes it, under the lock.
  WorkerQueue(int threads, std::function<void(Job&)> work, std::function<void(Job&&)> done,
              std::function<bool(size_t running)> ready = {})
      : threads_(threads), work_(std::move(work)), done_(std::move(done)), ready_(std::move(ready)) {}
  ~WorkerQueue() { Stop(); }
  WorkerQueue(const WorkerQueue&) = delete;
  WorkerQueue& operator=(const WorkerQueue&) = delete;

  // The lock over the queue and over what the owner keeps beside it.
  Lock Locked() { return Lock(mutex_); }

  // Queues a job at the back and wakes the workers. After Stop the job is dropped.
  void Push(Lock& lock, Job job) {
    (void)lock;
    if (stop_) return;
    if (pool_.empty())
      for (int i = 0; i < threads_; i++) pool_.emplace_back([this] { Work(); });
    jobs_.push_back(std::move(job));
    // All, not one: a Wait of the owner's shares the condition and could swallow a single wake.
    changed_.notify_all();
  }
  // The jobs not started yet, the next first.
  std::deque<Job>& Queue(Lock& lock) {
    (void)lock;
    return jobs_;
  }
  // The jobs on a worker now.
  const std::vector<const Job*>& Running(Lock& lock) const {
    (void)lock;
    return running_;
  }
  bool Stopped(Lock& lock) const {
    (void)lock;
    return stop_;
  }

  // Wakes the workers and every Wait: after the owner changed what `ready` asks, or took
  // something that `ready` counts.
  void Wake() { changed_.notify_all(); }
  // Waits, the lock let go meanwhile, until `pred` holds; it is asked again after every job
  // done, every Wake and Stop.
  template <class Pred>
  void Wait(Lock& lock, Pred pred) {
    changed_.wait(lock, std::move(pred));
  }

  // Drops the jobs not started, lets the running ones finish (their `done` still runs) and
  // joins the threads. Safe to call twice; the destructor calls it.
  void Stop() {
    {
      Lock lock(mutex_);
      stop_ = true;
      jobs_.clear();
    }
    changed_.notify_all();
    for (auto& t : pool_) t.join();
    pool_.clear();
  }

 private:
  void Work() {
    Lock lock(mutex_);
    for (;;) {
      changed_.wait(lock,
                    [this] { return stop_ || (!jobs_.empty() && (!ready_ || ready_(running_.size()))); });
      if (stop_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      running_.push_back(&job);
      lock.unlock();
      work_(job);
      lock.lock();
      std::erase(running_, &job);
      done_(std::move(job));
      // Waiters for this job, and workers that `ready` held back, look again.
      changed_.notify_all();
    }
  }

  const int threads_;
  std::function<void(Job&)> work_;
  std::function<void(Job&&)> done_;
  std::function<bool(size_t)> ready_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<const Job*> running_;
  std::vector<std::thread> pool_;
  bool stop_ = false;
};

}  // namespace eng
