#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/span.hpp"

namespace zarnu_core {

enum class DiagnosticSeverity : std::uint8_t { Warning = 0, Error = 1, Fatal = 2 };

constexpr std::string_view to_text(DiagnosticSeverity s) noexcept {
    switch (s) {
        case DiagnosticSeverity::Warning: return "warning";
        case DiagnosticSeverity::Error: return "error";
        case DiagnosticSeverity::Fatal: return "fatal";
    }
    return "error";
}

struct ParseDiagnostic {
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    std::string code;
    std::string message;
    std::optional<SourceSpan> span;
};

}  // namespace zarnu_core
