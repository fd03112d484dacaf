// Chunks compressed ahead of the writer on a pool of worker threads.
//
// The design follows a parallel gzip: the calling thread reads each chunk of
// the source into the next free slot of a fixed ring and gives it a
// sequence number (its place in the ring); workers take queued slots in any
// order and compress them, each with a deflate stream of its own; the
// calling thread then takes the slots back strictly in sequence, waiting for
// the next one when it is not done yet. The ring holds twice as many chunks
// as there are workers, so reading runs at most that far ahead and memory
// stays bounded whatever the file sizes. Workers only compress: every read,
// write, event and decision stays with the calling thread, in the order the
// single-threaded writer keeps. Discard drops the work ahead on a stop, an
// error or the end of a file.
#ifndef VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_
#define VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/writer/chunk_encoder.h"

namespace engine {

class ChunkPipeline {
 public:
  struct Chunk {
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    int count = 0;                // bytes read; 0 when the source gave none
    std::exception_ptr failure;   // what reading it threw, if anything
    EncodedChunk encoded;
  };

  ChunkPipeline(int workers, int level);
  // Stops and joins the workers.
  ~ChunkPipeline();
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  bool Full() const { return in_flight_ == slots_.size(); }
  bool Empty() const { return in_flight_ == 0; }
  // The slot to read the next chunk into; only when not Full.
  Chunk& Back() { return slots_[(head_ + in_flight_) % slots_.size()]; }
  // Hands Back to the workers (a chunk with bytes and no failure) or marks it
  // done as it is.
  void Push();
  // The oldest chunk, once compressed; only when not Empty.
  Chunk& Front();
  void Pop();
  // Drops every chunk ahead, waiting for the workers still on one.
  void Discard();

 private:
  void Work(int level);

  std::vector<Chunk> slots_;
  std::vector<uint8_t> done_;  // per slot, under mutex_
  size_t head_ = 0;
  size_t in_flight_ = 0;

  std::mutex mutex_;
  std::condition_variable queued_;    // workers wait for a slot or the end
  std::condition_variable finished_;  // the caller waits for a slot
  std::deque<size_t> queue_;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The worker count that a Threads value stands for.
int EffectiveThreads(int threads);

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_
