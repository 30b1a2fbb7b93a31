#pragma once
#include <string>

#include "core/analysis.hpp"
#include "core/language.hpp"
#include "core/source.hpp"

namespace zarnu_core {

struct AnalyzeMetricsInput {
    SourceFile source;
    Language language = Language::Python;
    AnalysisOptions options;
};

// One file's report: what the renderers read.
struct MetricsReport {
    std::string schema_version = "1.0";
    std::string tool = "zarnu";
    std::string path;
    LanguageAnalysis analysis;
};

}  // namespace zarnu_core
