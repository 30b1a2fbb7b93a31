#include "languages/warm_start/warm_start.hpp"

#include "languages/antlr/thread_caches.hpp"

namespace zarnu_warm_start {

void install() { zarnu_antlr::add_dfa_seeds(embedded_seeds()); }

}  // namespace zarnu_warm_start
