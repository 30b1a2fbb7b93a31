#pragma once
// The Markdown analyzer's hook for fenced code blocks: a process-wide slot
// that the driver fills once with a function measuring a block's code.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarnu_markdown {

// The languages of fenced code blocks that the hook understands, in this order.
enum class FenceLanguage : std::uint8_t { Rust, Python, TypeScript, Tsx, Go, Ruby, Kotlin, Java, PowerShell, C, Php };
inline constexpr std::size_t kFenceLanguageCount = 11;

// Names for the fence column of the language table (languages/languages.def):
// a FenceLanguage enumerator, or None for a language without fenced code.
namespace fence_column {
using enum FenceLanguage;
inline constexpr std::optional<FenceLanguage> None;
}  // namespace fence_column

// What the hook reports of one block: the Halstead volume, the cognitive
// complexity sum and the source line count of the block's root space.
struct EmbeddedFenceMetrics {
    double halstead_volume = 0.0;
    double cognitive_sum = 0.0;
    double sloc = 0.0;
};

using DispatchFn = std::optional<EmbeddedFenceMetrics> (*)(FenceLanguage, std::string);

// A slot holding at most one function. The first fill wins; later fills are
// dropped silently and the slot is never emptied. Safe from any thread.
class EmbeddedCodeHook {
public:
    // Returns whether `fn` was installed (false: the slot already held one).
    bool install(DispatchFn fn) noexcept {
        DispatchFn expected = nullptr;
        return fn != nullptr &&
               slot_.compare_exchange_strong(expected, fn, std::memory_order_acq_rel, std::memory_order_acquire);
    }
    DispatchFn get() const noexcept { return slot_.load(std::memory_order_acquire); }
    bool is_set() const noexcept { return get() != nullptr; }

private:
    std::atomic<DispatchFn> slot_{nullptr};
};

// The process-wide hook.
inline EmbeddedCodeHook DISPATCH;

// The fence label of an info string: its text up to the first space, tab or
// comma.
std::string_view fence_label(std::string_view info_string) noexcept;

// The fence language of a label (ASCII case ignored); none for an empty or
// unknown label.
std::optional<FenceLanguage> fence_language_from_label(std::string_view label) noexcept;

// The code as handed to the hook: a PHP block without an opening tag (after
// leading Unicode white space) gets "<?php" and a line feed in front.
std::string fence_code_for_hook(FenceLanguage language, std::string code);

}  // namespace zarnu_markdown
