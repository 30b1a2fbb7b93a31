#include "languages/warm_start/warm_start.hpp"

#include "languages/antlr/full_context_memo.hpp"
#include "languages/antlr/thread_caches.hpp"

namespace zarnu_warm_start {

void install() {
    zarnu_antlr::add_dfa_seeds(embedded_seeds());
    zarnu_antlr::add_trained_full_context(embedded_full_context());
}

}  // namespace zarnu_warm_start
