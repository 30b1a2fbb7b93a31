#include "languages/ruby/parse.hpp"

#include <mutex>
#include <new>

#include "core/large_stack.hpp"
#include "languages/ruby/prism_host.h"

namespace zarnu_ruby {

namespace {

// The module's calls are C calls: a parse may go as deep as its call-depth
// cap allows, which needs more stack than a caller's thread can be counted on
// to have (the cap is set in this folder's CMakeLists).
constexpr std::size_t kParseStackBytes = std::size_t{256} << 20;

std::mutex& parse_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

SerializedParse serialize_parse(std::string_view source) {
    static std::once_flag initialised;
    std::uint8_t* out = nullptr;
    std::size_t out_size = 0;
    int status = ZARNU_PRISM_OK;
    {
        std::lock_guard<std::mutex> hold(parse_lock());
        std::call_once(initialised, zarnu_prism_init);
        const bool ran = zarnu_core::run_on_large_stack(kParseStackBytes, [&] {
            status = zarnu_prism_serialize(reinterpret_cast<const std::uint8_t*>(source.data()), source.size(),
                                           kStackGuardBytes, &out, &out_size);
        });
        if (!ran) {
            SerializedParse failed;
            failed.failure = "prism failed: no thread for the parse could be started";
            return failed;
        }
    }
    SerializedParse result;
    result.bytes.reset(out);
    result.size = out_size;
    switch (status) {
        case ZARNU_PRISM_OK: break;
        case ZARNU_PRISM_NO_MEMORY: throw std::bad_alloc();
        case ZARNU_PRISM_TOO_LARGE: result.failure = "prism failed: the file is larger than 2 GiB"; break;
        case ZARNU_PRISM_STACK_OVERRUN:
            result.failure = "prism failed: the code is nested too deeply for the parser's stack";
            break;
        default:
            result.failure = "prism failed: the parser stopped (nesting too deep or out of memory)";
            break;
    }
    return result;
}

}  // namespace zarnu_ruby
