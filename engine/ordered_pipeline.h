// Work done ahead of the calling thread on a pool of workers, taken back in
// the order it was handed out.
//
// The design follows a parallel gzip: the calling thread fills the next free
// slot of a fixed ring (its place in the ring is its sequence number) and
// pushes it; workers take queued slots in any order and process them, each
// with a job of its own (which may hold a zlib stream reused from slot to
// slot); the calling thread takes the slots back strictly in sequence,
// waiting for the next one when it is not done yet. The ring holds twice as
// many slots as there are workers, so the calling thread runs at most that
// far ahead and memory stays bounded whatever the data. Workers only
// transform a slot's buffers: every read, write, event and decision stays
// with the calling thread. Discard drops the work ahead on a stop, an error
// or the end of a block.
#ifndef VASTOR_ENGINE_ORDERED_PIPELINE_H_
#define VASTOR_ENGINE_ORDERED_PIPELINE_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// The worker count that a Threads value stands for: the value itself, or
// one per core for 0.
inline int EffectiveThreads(int threads) {
  if (threads > 0) return threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

template <typename Slot>
class OrderedPipeline {
 public:
  using Job = std::function<void(Slot&)>;

  // make_job runs once on each worker thread and gives that worker's job;
  // prepare runs once per slot before any work, to size its buffers.
  OrderedPipeline(int workers, std::function<Job()> make_job,
                  const std::function<void(Slot&)>& prepare)
      : slots_(2 * static_cast<size_t>(workers)), done_(slots_.size(), 0) {
    for (Slot& slot : slots_) prepare(slot);
    for (int i = 0; i < workers; ++i) {
      workers_.emplace_back([this, make_job] { Work(make_job()); });
    }
  }

  // Stops and joins the workers.
  ~OrderedPipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  bool Full() const { return in_flight_ == slots_.size(); }
  bool Empty() const { return in_flight_ == 0; }
  // The slot to fill next; only when not Full.
  Slot& Back() { return slots_[(head_ + in_flight_) % slots_.size()]; }
  // Hands Back to the workers, or marks it done as it is when it needs no
  // work (a slot that only carries what the calling thread read).
  void Push(bool needs_work) {
    const size_t index = (head_ + in_flight_) % slots_.size();
    ++in_flight_;
    std::lock_guard lock(mutex_);
    if (needs_work) {
      done_[index] = 0;
      queue_.push_back(index);
      queued_.notify_one();
    } else {
      done_[index] = 1;
    }
  }
  // The oldest slot, once processed; only when not Empty.
  Slot& Front() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_[head_] != 0; });
    return slots_[head_];
  }
  void Pop() {
    head_ = (head_ + 1) % slots_.size();
    --in_flight_;
  }
  // Drops every slot ahead, waiting for the workers still on one.
  void Discard() {
    std::unique_lock lock(mutex_);
    queue_.clear();
    finished_.wait(lock, [this] { return busy_ == 0; });
    head_ = 0;
    in_flight_ = 0;
  }

 private:
  void Work(Job job) {
    std::unique_lock lock(mutex_);
    while (true) {
      queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      const size_t index = queue_.front();
      queue_.pop_front();
      ++busy_;
      lock.unlock();
      job(slots_[index]);
      lock.lock();
      --busy_;
      done_[index] = 1;
      finished_.notify_all();
    }
  }

  std::vector<Slot> slots_;
  std::vector<char> done_;  // per slot, under mutex_
  size_t head_ = 0;
  size_t in_flight_ = 0;

  std::mutex mutex_;
  std::condition_variable queued_;    // workers wait for a slot or the end
  std::condition_variable finished_;  // the calling thread waits for a slot
  std::deque<size_t> queue_;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_ORDERED_PIPELINE_H_
