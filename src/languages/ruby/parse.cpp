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
// budget, the stack a quarter of it (1.5 GiB at most, enough for a 10 MB
// chain), and the call-depth cap keeps the calls within that stack.
constexpr std::size_t kMaxParseStackBytes = std::size_t{3} << 29;
constexpr std::size_t kMinParseStackBytes = std::size_t{64} << 20;
// More than the deepest C frame a module call takes (about 400 bytes).
constexpr std::size_t kStackBytesPerCall = 640;

std::size_t parse_stack_bytes() {
    return std::clamp(zarnu_core::memory::default_parse_budget() / 4, kMinParseStackBytes, kMaxParseStackBytes);
}

struct Job {
    std::string_view source;
    std::uint8_t* out = nullptr;
    std::size_t out_size = 0;
    int status = ZARNU_PRISM_OK;
};

class ParseThread {
public:
    // The thread, or nullptr when it cannot be started. Never destroyed: it
    // waits for work until the process ends.
    static ParseThread* get() {
        static ParseThread* const thread = start();
        return thread;
    }

    // Runs one job on the thread and waits for it. One caller at a time.
    void run(Job& job) {
        std::unique_lock<std::mutex> hold(lock_);
        job_ = &job;
        done_ = false;
        wake_.notify_all();
        wake_.wait(hold, [this] { return done_; });
    }

private:
    static ParseThread* start() {
        auto* thread = new ParseThread();
        pthread_t id;
        if (!zarnu_core::start_thread(&id, parse_stack_bytes(), true, &ParseThread::main, thread)) {
            delete thread;
            return nullptr;
        }
        return thread;
    }

    static void* main(void* self) {
        auto* thread = static_cast<ParseThread*>(self);
        zarnu_core::memory::grow_heap_in_huge_pages();
        zarnu_prism_set_limits(zarnu_core::memory::default_parse_budget(),
                               static_cast<std::uint32_t>(parse_stack_bytes() / kStackBytesPerCall));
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
    ParseThread* thread = ParseThread::get();
    if (thread == nullptr) {
        result.failure = "prism failed: the parsing thread could not be started";
        return result;
    }
    Job job;
    job.source = source;
    {
        std::lock_guard<std::mutex> hold(parse_lock());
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
            result.failure = "prism failed: the code is nested too deeply for the parser's calls";
            break;
        default: result.failure = "prism failed: the parser stopped on an internal error"; break;
    }
    return result;
}

}  // namespace zarnu_ruby
