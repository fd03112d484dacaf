// The limit the archiver is measured against: the same files cut into
// 16384-byte chunks, each its own zlib stream (deflateReset between them),
// on a given number of threads, with no archive around them.
//
//   chunk_reference deflate LEVEL THREADS LIST OUTDIR
//   chunk_reference inflate THREADS OUTDIR
//
// LIST holds one file name a line. Work is shared out in groups of 64 chunks
// taken from a common counter; each thread writes its own part file
// (OUTDIR/part.N: per chunk an int32 length, negative when stored, then the
// bytes). inflate reads each part back on its own thread and writes the
// inflated bytes to OUTDIR/out.N.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kChunk = 16384;
constexpr int64_t kGroup = 64 * int64_t{kChunk};

struct Piece {
  int fd;
  int64_t offset;
  int64_t size;
};

[[noreturn]] void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) Die("write");
    p += n;
    size -= static_cast<size_t>(n);
  }
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0) Die("read");
    if (n == 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Deflate(int level, int threads, const std::string& list, const std::string& dir) {
  std::ifstream names(list);
  std::vector<Piece> pieces;
  for (std::string name; std::getline(names, name);) {
    const int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) Die(name);
    const int64_t size = lseek(fd, 0, SEEK_END);
    for (int64_t at = 0; at < size; at += kGroup) {
      pieces.push_back({fd, at, std::min(kGroup, size - at)});
    }
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      const int out =
          open((dir + "/part." + std::to_string(t)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) Die("part");
      z_stream z{};
      if (deflateInit(&z, level) != Z_OK) Die("deflateInit");
      std::vector<uint8_t> in(kGroup);
      std::vector<uint8_t> packed(kGroup + 4 * 64);
      uint8_t chunk[kChunk];
      for (size_t i; (i = next.fetch_add(1)) < pieces.size();) {
        const Piece& piece = pieces[i];
        if (pread(piece.fd, in.data(), piece.size, piece.offset) != piece.size) Die("pread");
        size_t used = 0;
        for (int64_t at = 0; at < piece.size; at += kChunk) {
          const int n = static_cast<int>(std::min<int64_t>(kChunk, piece.size - at));
          deflateReset(&z);
          z.next_in = in.data() + at;
          z.avail_in = n;
          z.next_out = chunk;
          z.avail_out = kChunk;
          int32_t length;
          const uint8_t* bytes;
          if (deflate(&z, Z_FINISH) == Z_STREAM_END) {
            length = static_cast<int32_t>(z.total_out);
            bytes = chunk;
          } else {
            length = -n;
            bytes = in.data() + at;
          }
          std::memcpy(packed.data() + used, &length, 4);
          std::memcpy(packed.data() + used + 4, bytes, std::abs(length));
          used += 4 + std::abs(length);
        }
        WriteAll(out, packed.data(), used);
      }
      deflateEnd(&z);
      close(out);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

void Inflate(int threads, const std::string& dir) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      const std::string part = dir + "/part." + std::to_string(t);
      const int in = open(part.c_str(), O_RDONLY);
      if (in < 0) Die(part);
      const int out =
          open((dir + "/out." + std::to_string(t)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) Die("out");
      z_stream z{};
      if (inflateInit(&z) != Z_OK) Die("inflateInit");
      uint8_t packed[kChunk];
      uint8_t chunk[kChunk];
      for (int32_t length; ReadAll(in, &length, 4);) {
        const int size = std::abs(length);
        if (size > kChunk || !ReadAll(in, packed, size)) Die("damaged part");
        if (length < 0) {
          WriteAll(out, packed, size);
          continue;
        }
        inflateReset(&z);
        z.next_in = packed;
        z.avail_in = size;
        z.next_out = chunk;
        z.avail_out = kChunk;
        if (inflate(&z, Z_NO_FLUSH) != Z_STREAM_END) Die("inflate");
        WriteAll(out, chunk, kChunk - z.avail_out);
      }
      inflateEnd(&z);
      close(in);
      close(out);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "deflate") {
    Deflate(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), args[3], args[4]);
  } else if (args.size() == 3 && args[0] == "inflate") {
    Inflate(std::atoi(args[1].c_str()), args[2]);
  } else {
    std::fprintf(stderr,
                 "usage: chunk_reference deflate LEVEL THREADS LIST OUTDIR\n"
                 "       chunk_reference inflate THREADS OUTDIR\n");
    return 2;
  }
  return 0;
}
