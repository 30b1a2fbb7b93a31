#include "report/doc_prose.hpp"

namespace zarnu_report::docs {

// The prose report carries no English or Japanese analysis yet: both stay
// absent, so every prose value of the section counts as 0.
ProseFigures prose_figures(const zarnu_markdown::prose::ProseReport&) { return {}; }

}  // namespace zarnu_report::docs
