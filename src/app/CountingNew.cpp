// The game executable's operator new and delete: once `--profile` asks (main() starts the
// count before anything else), every C++ allocation is counted in HeapCount, as the game's own
// when the code asking for it is the game's (or the C++ library working for it) and as another
// library's otherwise, so `--profile` can show our heap apart from the GL driver's. Each block
// carries a small header with its size and owner, so a free is taken off the side that made
// it; blocks made before the count started, or in a run that never counts, are marked so and
// cost no more than the header. Linked into `revline` alone; the sanitizer builds keep their
// own operators.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/HeapCount.h"

namespace {

struct Header {
    std::size_t size;
    std::size_t own;
};
static_assert(sizeof(Header) == 16, "the header keeps the default 16-byte alignment");
constexpr std::size_t kHeader = sizeof(Header);
// Header::own: whose block it is, or that it was never counted.
constexpr std::size_t kOther = 0, kOwn = 1, kUncounted = 2;

// Set once by main() before any thread starts; read on every allocation.
bool counting = false;

// The code that counts as ours: the executable's and the C++ library's text.
struct CodeRanges {
    std::uintptr_t begin[4] = {};
    std::uintptr_t end[4] = {};
    int count = 0;
};

int CollectRange(dl_phdr_info* info, size_t, void* data) {
    auto* ranges = static_cast<CodeRanges*>(data);
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    const bool executable = name[0] == '\0';
    if (!executable && !std::strstr(name, "libstdc++")) return 0;
    for (int i = 0; i < info->dlpi_phnum && ranges->count < 4; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        ranges->begin[ranges->count] = info->dlpi_addr + segment.p_vaddr;
        ranges->end[ranges->count] = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
        ++ranges->count;
    }
    return 0;
}

const CodeRanges& OwnCode() {
    // Found once; dl_iterate_phdr allocates nothing, so this is safe inside operator new.
    static const CodeRanges ranges = [] {
        CodeRanges r;
        dl_iterate_phdr(&CollectRange, &r);
        return r;
    }();
    return ranges;
}

bool IsOwn(const void* caller) {
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    const CodeRanges& r = OwnCode();
    for (int i = 0; i < r.count; ++i)
        if (at >= r.begin[i] && at < r.end[i]) return true;
    return r.count == 0;  // nothing found: count everything as ours rather than nothing
}

void* Allocate(std::size_t size, std::size_t alignment, const void* caller) {
    const std::size_t offset = alignment > kHeader ? alignment : kHeader;
    if (size > SIZE_MAX - offset - alignment) return nullptr;
    void* base = alignment > kHeader ? std::aligned_alloc(alignment, (size + offset + alignment - 1) / alignment * alignment)
                                     : std::malloc(size + offset);
    if (!base) return nullptr;
    char* user = static_cast<char*>(base) + offset;
    auto* header = reinterpret_cast<Header*>(user - kHeader);
    header->size = size;
    if (!counting) {
        header->own = kUncounted;
        return user;
    }
    const bool own = IsOwn(caller);
    header->own = own ? kOwn : kOther;
    rl::heap_count::Allocated(size, own);
    return user;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment, const void* caller) {
    for (;;) {
        if (void* p = Allocate(size, alignment, caller)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void Release(void* user, std::size_t alignment) {
    if (!user) return;
    const auto* header = reinterpret_cast<const Header*>(static_cast<char*>(user) - kHeader);
    if (header->own != kUncounted) rl::heap_count::Freed(header->size, header->own == kOwn);
    const std::size_t offset = alignment > kHeader ? alignment : kHeader;
    std::free(static_cast<char*>(user) - offset);
}

constexpr std::size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

void rl::heap_count::StartCounting() {
    OwnCode();  // found now, not inside the first counted allocation
    counting = true;
}

#define RL_CALLER __builtin_return_address(0)

void* operator new(std::size_t size) { return AllocateOrThrow(size, kDefault, RL_CALLER); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kDefault, RL_CALLER); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kDefault, RL_CALLER); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kDefault, RL_CALLER); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a), RL_CALLER); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a), RL_CALLER); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a), RL_CALLER);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a), RL_CALLER);
}

void operator delete(void* p) noexcept { Release(p, kDefault); }
void operator delete[](void* p) noexcept { Release(p, kDefault); }
void operator delete(void* p, std::size_t) noexcept { Release(p, kDefault); }
void operator delete[](void* p, std::size_t) noexcept { Release(p, kDefault); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p, kDefault); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p, kDefault); }
void operator delete(void* p, std::align_val_t a) noexcept { Release(p, std::size_t(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { Release(p, std::size_t(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { Release(p, std::size_t(a)); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { Release(p, std::size_t(a)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept { Release(p, std::size_t(a)); }
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept { Release(p, std::size_t(a)); }

#else

#include "platform/core/HeapCount.h"

void rl::heap_count::StartCounting() {}  // the sanitizers' operators count nothing of ours

#endif
