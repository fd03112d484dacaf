#include "engine/writer/chunk_pipeline.h"

#include "engine/format.h"

namespace engine {

int EffectiveThreads(int threads) {
  if (threads > 0) return threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

ChunkPipeline::ChunkPipeline(int workers, int level)
    : slots_(2 * static_cast<size_t>(workers)), done_(slots_.size(), 0) {
  for (Chunk& slot : slots_) {
    slot.input.resize(kChunkSize);
    slot.output.resize(kChunkSize);
  }
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this, level] { Work(level); });
}

ChunkPipeline::~ChunkPipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ChunkPipeline::Push() {
  const size_t index = (head_ + in_flight_) % slots_.size();
  const Chunk& slot = slots_[index];
  ++in_flight_;
  std::lock_guard lock(mutex_);
  if (slot.count > 0 && !slot.failure) {
    done_[index] = 0;
    queue_.push_back(index);
    queued_.notify_one();
  } else {
    done_[index] = 1;
  }
}

ChunkPipeline::Chunk& ChunkPipeline::Front() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return done_[head_] != 0; });
  return slots_[head_];
}

void ChunkPipeline::Pop() {
  head_ = (head_ + 1) % slots_.size();
  --in_flight_;
}

void ChunkPipeline::Discard() {
  std::unique_lock lock(mutex_);
  queue_.clear();
  finished_.wait(lock, [this] { return busy_ == 0; });
  head_ = 0;
  in_flight_ = 0;
}

void ChunkPipeline::Work(int level) {
  ChunkEncoder encoder(level);
  std::unique_lock lock(mutex_);
  while (true) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const size_t index = queue_.front();
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    Chunk& slot = slots_[index];
    slot.encoded = encoder.Encode(slot.input.data(), slot.count, slot.output.data());
    lock.lock();
    --busy_;
    done_[index] = 1;
    finished_.notify_all();
  }
}

}  // namespace engine
