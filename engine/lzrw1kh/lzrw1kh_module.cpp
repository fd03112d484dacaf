/*
 * Keeps one process-wide table address together with the function that frees it, so Finalize
 * releases through the allocator that Initialize used.
 */
#include "engine/lzrw1kh/lzrw1kh_module.h"

namespace engine::lzrw1kh {

namespace {

struct Table {
  void* address = nullptr;
  void (*release)(void*) = nullptr;
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

void Initialize(TableAllocator allocator) {
  Table& table = TheTable();
  if (table.address != nullptr) return;
  table.address = allocator.allocate(kHashTableBytes);
  if (table.address == nullptr) {
    throw ELzrw1KHCompressor("LZRW1KH : no memory for HASH table");
  }
  table.release = allocator.release;
}

void Finalize() {
  Table& table = TheTable();
  if (table.address == nullptr) return;
  table.release(table.address);
  // Clearing both fields makes a second Finalize do nothing and lets Initialize reserve again.
  table = Table{};
}

bool TableReserved() { return TheTable().address != nullptr; }

}  // namespace engine::lzrw1kh
