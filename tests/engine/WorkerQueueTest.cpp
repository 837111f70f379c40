// The worker queue behind page decoding and sound prefetching: jobs come back in the order
// they went in, shutting down drops what has not started without waiting for it, and no job
// is left sleeping in the queue while a worker could take it. A lost wakeup shows as a hang,
// which ctest's timeout reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/WorkerQueue.h"

using namespace eng;

namespace {

struct Counted {
  int id = 0;
  int worked = 0;  // times `work` saw it
};

}  // namespace

TEST(WorkerQueueTest, OneWorkerHandsJobsBackInTheOrderTheyCame) {
  std::vector<int> done;
  WorkerQueue<Counted> q(
      1, [](Counted& c) { c.worked++; },
      [&](Counted&& c) {
        EXPECT_EQ(c.worked, 1) << c.id;
        done.push_back(c.id);
      });
  {
    auto lock = q.Locked();
    for (int i = 0; i < 200; i++) q.Push(lock, {i});
    q.Wait(lock, [&] { return done.size() == 200; });
  }
  std::vector<int> want(200);
  for (int i = 0; i < 200; i++) want[size_t(i)] = i;
  EXPECT_EQ(done, want);
}

TEST(WorkerQueueTest, WithoutThreadsJobsWaitForTheOwner) {
  int worked = 0;
  WorkerQueue<Counted> q(
      0, [&](Counted&) { worked++; }, [](Counted&&) {});
  auto lock = q.Locked();
  for (int i = 0; i < 3; i++) q.Push(lock, {i});
  ASSERT_EQ(q.Queue(lock).size(), 3u);
  EXPECT_EQ(q.Queue(lock).front().id, 0);
  EXPECT_EQ(worked, 0);
}

TEST(WorkerQueueTest, StopDropsPendingJobsAndLetsTheRunningOneFinish) {
  std::atomic<bool> started{false}, open{false};
  std::vector<int> done;
  int worked = 0;  // read once the worker is joined
  WorkerQueue<Counted> q(
      1,
      [&](Counted& c) {
        worked++;
        if (c.id != 0) return;
        started = true;
        while (!open) std::this_thread::yield();
      },
      [&](Counted&& c) { done.push_back(c.id); });
  {
    auto lock = q.Locked();
    q.Push(lock, {0});
  }
  while (!started) std::this_thread::yield();
  {
    auto lock = q.Locked();
    EXPECT_EQ(q.Running(lock).size(), 1u);
    for (int i = 1; i < 10; i++) q.Push(lock, {i});
  }
  // Stop drops the nine at once, then waits for the running job, which the gate still holds.
  std::thread stopper([&] { q.Stop(); });
  {
    auto lock = q.Locked();
    q.Wait(lock, [&] { return q.Stopped(lock); });
    EXPECT_TRUE(q.Queue(lock).empty());
  }
  open = true;
  stopper.join();
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_EQ(worked, 1);
  // After the stop a job is dropped, not run and not left queued.
  auto lock = q.Locked();
  q.Push(lock, {99});
  EXPECT_TRUE(q.Queue(lock).empty());
  EXPECT_EQ(done, std::vector<int>{0});
}

TEST(WorkerQueueTest, DestroyingAQueueHeldBackByReadyReturns) {
  int worked = 0;
  {
    WorkerQueue<Counted> q(
        2, [&](Counted&) { worked++; }, [](Counted&&) {}, [](size_t) { return false; });
    auto lock = q.Locked();
    for (int i = 0; i < 5; i++) q.Push(lock, {i});
  }
  EXPECT_EQ(worked, 0);
}

TEST(WorkerQueueTest, ReadyHoldsJobsBackUntilTheOwnerWakesTheWorkers) {
  bool allowed = false;  // guarded by the queue's lock
  std::atomic<int> active{0}, mostActive{0};
  std::vector<int> done;
  WorkerQueue<Counted> q(
      3,
      [&](Counted&) {
        int now = ++active;
        int most = mostActive;
        while (now > most && !mostActive.compare_exchange_weak(most, now)) {
        }
        active--;
      },
      [&](Counted&& c) { done.push_back(c.id); }, [&](size_t running) { return allowed && running == 0; });
  auto lock = q.Locked();
  for (int i = 0; i < 20; i++) q.Push(lock, {i});
  EXPECT_TRUE(done.empty());
  allowed = true;
  lock.unlock();
  q.Wake();
  lock.lock();
  q.Wait(lock, [&] { return done.size() == 20; });
  // One at a time, as `ready` asked, though three threads were there to take them.
  EXPECT_EQ(mostActive, 1);
  for (int i = 0; i < 20; i++) EXPECT_EQ(done[size_t(i)], i);
}

TEST(WorkerQueueTest, NoWakeupIsLostBetweenProducersAndWorkers) {
  // Each round pushes one job and waits for it: a wakeup lost on either side stalls a round.
  // A bystander waits on the queue all along, as an owner's Wait does: a push must still
  // reach the worker, not the bystander.
  std::vector<int> done;
  bool over = false;  // guarded by the queue's lock
  WorkerQueue<Counted> q(
      1, [](Counted&) {}, [&](Counted&& c) { done.push_back(c.id); });
  std::thread bystander([&] {
    auto lock = q.Locked();
    q.Wait(lock, [&] { return over; });
  });
  for (int i = 0; i < 2000; i++) {
    auto lock = q.Locked();
    q.Push(lock, {i});
    q.Wait(lock, [&] { return done.size() == size_t(i) + 1; });
  }
  {
    auto lock = q.Locked();
    over = true;
  }
  q.Wake();
  bystander.join();
  // Four producers at once: every job is worked exactly once.
  std::vector<int> seen(4000, 0);
  WorkerQueue<Counted> many(
      3, [](Counted&) {}, [&](Counted&& c) { seen[size_t(c.id)]++; });
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; p++)
    producers.emplace_back([&, p] {
      for (int i = 0; i < 1000; i++) {
        auto lock = many.Locked();
        many.Push(lock, {p * 1000 + i});
      }
    });
  for (auto& t : producers) t.join();
  {
    auto lock = many.Locked();
    many.Wait(lock, [&] {
      return many.Queue(lock).empty() && many.Running(lock).empty() &&
             std::all_of(seen.begin(), seen.end(), [](int n) { return n > 0; });
    });
  }
  for (int i = 0; i < 4000; i++) EXPECT_EQ(seen[size_t(i)], 1) << i;
}
