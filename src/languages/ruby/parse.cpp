#include "languages/ruby/parse.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>

#include "core/heap_growth.hpp"
#include "core/large_stack.hpp"
#include "core/memory_budget.hpp"
#include "languages/ruby/prism_host.h"

namespace zarnu_ruby {

namespace {

// The module's calls are C calls, one per level of a deep tree (the
// serializer recurses into the left operand of a + b + ...), which needs
// more stack than a caller's thread can be counted on to have. Parses run
// one at a time anyway, so they all run on one thread of the process with a
// large stack, started on the first parse; a thread per parse would cost
// milliseconds each. Its stack and the module's memory are sized to the
// address space the process may take: the module's memory gets the parse
// budget, the stack a quarter of that or of the address space still free,
// whichever is less (1.5 GiB at most, enough for a 10 MB chain), and the
// call-depth cap keeps the calls within that stack.
constexpr std::size_t kMaxParseStackBytes = std::size_t{3} << 29;
constexpr std::size_t kMinParseStackBytes = std::size_t{8} << 20;
// More than the deepest C frame a module call takes (about 400 bytes).
constexpr std::size_t kStackBytesPerCall = 640;

std::size_t parse_stack_bytes() {
    const std::size_t room =
        std::min(zarnu_core::memory::default_parse_budget(), zarnu_core::memory::address_space_left());
    return std::clamp(room / 4, kMinParseStackBytes, kMaxParseStackBytes);
}

struct Job {
    std::string_view source;
    std::uint8_t* out = nullptr;
    std::size_t out_size = 0;
    int status = ZARNU_PRISM_OK;
};

class ParseThread {
public:
    // The thread, or nullptr when it cannot be started (tried again at the
    // next call). Never destroyed: it waits for work until the process ends.
    // Callers hold parse_lock().
    static ParseThread* get() {
        static ParseThread* thread = nullptr;
        if (thread == nullptr) thread = start();
        return thread;
    }

    // Whether the stack is smaller than a parse may use, for want of
    // address space: calls that run out of it ran out of memory.
    bool stack_cut() const noexcept { return stack_bytes_ < kMaxParseStackBytes; }

    // Runs one job on the thread and waits for it. One caller at a time.
    void run(Job& job) {
        std::unique_lock<std::mutex> hold(lock_);
        job_ = &job;
        done_ = false;
        wake_.notify_all();
        wake_.wait(hold, [this] { return done_; });
    }

private:
    explicit ParseThread(std::size_t stack_bytes) : stack_bytes_(stack_bytes) {}

    static ParseThread* start() {
        auto* thread = new ParseThread(parse_stack_bytes());
        pthread_t id;
        if (!zarnu_core::start_thread(&id, thread->stack_bytes_, true, &ParseThread::main, thread)) {
            delete thread;
            return nullptr;
        }
        return thread;
    }

    static void* main(void* self) {
        auto* thread = static_cast<ParseThread*>(self);
        zarnu_core::memory::grow_heap_in_huge_pages();
        zarnu_prism_set_limits(zarnu_core::memory::default_parse_budget(),
                               static_cast<std::uint32_t>(thread->stack_bytes_ / kStackBytesPerCall));
        zarnu_prism_init();
        std::unique_lock<std::mutex> hold(thread->lock_);
        for (;;) {
            thread->wake_.wait(hold, [thread] { return thread->job_ != nullptr; });
            Job& job = *thread->job_;
            job.status = zarnu_prism_serialize(reinterpret_cast<const std::uint8_t*>(job.source.data()),
                                               job.source.size(), kStackGuardBytes, &job.out, &job.out_size);
            thread->job_ = nullptr;
            thread->done_ = true;
            thread->wake_.notify_all();
        }
    }

    const std::size_t stack_bytes_;
    std::mutex lock_;
    std::condition_variable wake_;
    Job* job_ = nullptr;
    bool done_ = false;
};

std::mutex& parse_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

SerializedParse serialize_parse(std::string_view source) {
    SerializedParse result;
    Job job;
    job.source = source;
    bool stack_cut = false;
    {
        std::lock_guard<std::mutex> hold(parse_lock());
        ParseThread* thread = ParseThread::get();
        // Its stack and the room for its allocator are all it needs.
        if (thread == nullptr) throw std::bad_alloc();
        stack_cut = thread->stack_cut();
        thread->run(job);
    }
    result.bytes.reset(job.out);
    result.size = job.out_size;
    switch (job.status) {
        case ZARNU_PRISM_OK: break;
        case ZARNU_PRISM_NO_MEMORY: throw std::bad_alloc();
        case ZARNU_PRISM_TOO_LARGE: result.failure = "prism failed: the file is larger than 2 GiB"; break;
        case ZARNU_PRISM_STACK_OVERRUN:
            result.failure = "prism failed: the code is nested too deeply for the parser's stack";
            break;
        case ZARNU_PRISM_TOO_DEEP:
            if (stack_cut) throw std::bad_alloc();
            result.failure = "prism failed: the code is nested too deeply for the parser's calls";
            break;
        default: result.failure = "prism failed: the parser stopped on an internal error"; break;
    }
    return result;
}

}  // namespace zarnu_ruby
