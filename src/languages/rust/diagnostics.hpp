#pragma once
// The syntax errors of a Rust file: the parse errors (the ERROR and MISSING
// nodes, in document order), then the errors of a validation over the tree,
// which finds what the grammar accepts and Rust does not:
//   - a `self` parameter that is not the first parameter;
//   - a `self` parameter of a function that is not declared directly in an
//     `impl` block or a trait (or of a function pointer type);
//   - a visibility on an item of a trait or of a trait's `impl` block.
// The first 16 of the list become "<prefix>.syntax_error" diagnostics.
#include <tree_sitter/api.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.hpp"

namespace zarnu_rust {

class SyntaxErrors {
public:
    // An ERROR or MISSING node, met in document order.
    void parse_error(TSNode node, std::string_view text);
    // Validation errors, met in document order.
    void self_not_first(TSNode parameter);
    void self_outside_impl_or_trait(TSNode parameter);
    void visibility_in_trait(TSNode visibility);
    void visibility_in_trait_impl(TSNode visibility);

    // The diagnostics: the parse errors, then the validation errors, at most
    // 16 in all.
    std::vector<zarnu_core::ParseDiagnostic> take(std::string_view code_prefix) &&;

private:
    void invalid(std::string message);
    std::vector<std::string> parse_;
    std::vector<std::string> invalid_;
};

}  // namespace zarnu_rust
