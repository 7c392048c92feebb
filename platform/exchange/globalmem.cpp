// GlobalAlloc and friends. A handle names a block in a table; handles are never reused, so a
// stale or made-up handle is refused instead of reaching another block's memory.
#include "platform/exchange/globalmem.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace lx {
namespace {

struct Block {
    std::unique_ptr<char[]> data;  // never moves while the block lives
    DWORD size;
    UINT lockCount;
};

struct GlobalHeap {
    std::unordered_map<std::uintptr_t, Block> blocks;
    std::uintptr_t nextHandle = 0x10000;  // above the small values a stray integer would have
};

GlobalHeap& Heap() {
    static GlobalHeap heap;
    return heap;
}

Block* Find(HGLOBAL hMem) {
    auto& blocks = Heap().blocks;
    const auto found = blocks.find(reinterpret_cast<std::uintptr_t>(hMem));
    return found == blocks.end() ? nullptr : &found->second;
}

}  // namespace

HGLOBAL GlobalFromText(const std::string& text) {
    if (text.size() >= UINT32_MAX) {
        return nullptr;
    }
    HGLOBAL hMem = ::GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    if (hMem != nullptr) {
        std::memcpy(Find(hMem)->data.get(), text.data(), text.size());
    }
    return hMem;
}

bool GlobalText(HGLOBAL hMem, std::string& text) {
    const Block* block = Find(hMem);
    if (block == nullptr) {
        return false;
    }
    const char* data = block->data.get();
    text.assign(data, ::strnlen(data, block->size));
    return true;
}

void ResetGlobalMemory() {
    Heap().blocks.clear();
}

}  // namespace lx

// Every block is zero-filled, whether or not GMEM_ZEROINIT asks for it: a program reading a
// block it did not fill then sees zeros rather than old data.
HGLOBAL GlobalAlloc(UINT /*uFlags*/, DWORD dwBytes) {
    auto& heap = lx::Heap();
    lx::Block block;
    // One byte more than asked, so that even an empty block has an address to lock.
    block.data.reset(new (std::nothrow) char[static_cast<std::size_t>(dwBytes) + 1]());
    if (!block.data) {
        return nullptr;
    }
    block.size = dwBytes;
    block.lockCount = 0;
    const std::uintptr_t handle = heap.nextHandle++;
    heap.blocks.emplace(handle, std::move(block));
    return reinterpret_cast<HGLOBAL>(handle);
}

void* GlobalLock(HGLOBAL hMem) {
    lx::Block* block = lx::Find(hMem);
    if (block == nullptr) {
        return nullptr;
    }
    ++block->lockCount;
    return block->data.get();
}

// Returns whether the block is still locked after this call.
BOOL GlobalUnlock(HGLOBAL hMem) {
    lx::Block* block = lx::Find(hMem);
    if (block == nullptr || block->lockCount == 0) {
        return FALSE;
    }
    --block->lockCount;
    return block->lockCount > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (lx::Find(hMem) == nullptr) {
        return hMem;
    }
    lx::Heap().blocks.erase(reinterpret_cast<std::uintptr_t>(hMem));
    return nullptr;
}

DWORD GlobalSize(HGLOBAL hMem) {
    const lx::Block* block = lx::Find(hMem);
    return block == nullptr ? 0 : block->size;
}
