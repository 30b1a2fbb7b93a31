#include "languages/markdown/fence_hook.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using zarnu_markdown::EmbeddedCodeHook;
using zarnu_markdown::EmbeddedFenceMetrics;
using zarnu_markdown::FenceLanguage;
using zarnu_markdown::fence_code_for_hook;
using zarnu_markdown::fence_label;
using zarnu_markdown::fence_language_from_label;

TEST(FenceLabels, MapEveryKnownLabelIgnoringAsciiCase) {
    struct Case {
        std::string_view label;
        std::optional<FenceLanguage> expected;
    };
    const Case cases[] = {
        {"c", FenceLanguage::C},
        {"rs", FenceLanguage::Rust},          {"rust", FenceLanguage::Rust},
        {"py", FenceLanguage::Python},        {"Python", FenceLanguage::Python},
        {"ts", FenceLanguage::TypeScript},    {"js", FenceLanguage::TypeScript},
        {"typescript", FenceLanguage::TypeScript}, {"JavaScript", FenceLanguage::TypeScript},
        {"tsx", FenceLanguage::Tsx},          {"JSX", FenceLanguage::Tsx},
        {"go", FenceLanguage::Go},
        {"rb", FenceLanguage::Ruby},          {"ruby", FenceLanguage::Ruby},
        {"kt", FenceLanguage::Kotlin},        {"kts", FenceLanguage::Kotlin}, {"kotlin", FenceLanguage::Kotlin},
        {"java", FenceLanguage::Java},
        {"ps1", FenceLanguage::PowerShell},   {"pwsh", FenceLanguage::PowerShell},
        {"PowerShell", FenceLanguage::PowerShell},
        {"php", FenceLanguage::Php},
        // Not measured.
        {"", std::nullopt},
        {"sql", std::nullopt},
        {"markdown", std::nullopt},
        {"h", std::nullopt},
        {"golang", std::nullopt},
        {"javascripts", std::nullopt},
        {"p\xC3\xBF", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fence_language_from_label(c.label), c.expected) << c.label;
}

TEST(FenceLabels, LabelEndsAtSpaceTabOrComma) {
    EXPECT_EQ(fence_label("rust ignore"), "rust");
    EXPECT_EQ(fence_label("py\tlinenos"), "py");
    EXPECT_EQ(fence_label("c,norun"), "c");
    EXPECT_EQ(fence_label("go"), "go");
    EXPECT_EQ(fence_label(" python"), "");
    EXPECT_EQ(fence_label(""), "");
}

TEST(FenceLabels, PhpCodeGetsAnOpeningTagOnlyWhenItLacksOne) {
    EXPECT_EQ(fence_code_for_hook(FenceLanguage::Php, "echo 1;"), "<?php\necho 1;");
    EXPECT_EQ(fence_code_for_hook(FenceLanguage::Php, "  \n<?php echo 1;"), "  \n<?php echo 1;");
    EXPECT_EQ(fence_code_for_hook(FenceLanguage::Php, "<?= $x ?>"), "<?= $x ?>");
    // Leading white space is Unicode white space (here a no-break space and
    // an ideographic space), but nothing else.
    EXPECT_EQ(fence_code_for_hook(FenceLanguage::Php, "\xC2\xA0\xE3\x80\x80<?php echo 1;"),
              "\xC2\xA0\xE3\x80\x80<?php echo 1;");
    EXPECT_EQ(fence_code_for_hook(FenceLanguage::Php, "\x1F<?php"), "<?php\n\x1F<?php");
    EXPECT_EQ(fence_code_for_hook(FenceLanguage::Php, "<?PHP echo 1;"), "<?php\n<?PHP echo 1;");
    EXPECT_EQ(fence_code_for_hook(FenceLanguage::Php, ""), "<?php\n");
    EXPECT_EQ(fence_code_for_hook(FenceLanguage::Python, "echo 1;"), "echo 1;");
}

std::optional<EmbeddedFenceMetrics> first(FenceLanguage, std::string) { return EmbeddedFenceMetrics{1, 0, 0}; }
std::optional<EmbeddedFenceMetrics> second(FenceLanguage, std::string) { return EmbeddedFenceMetrics{2, 0, 0}; }

TEST(EmbeddedCodeHook, FirstFillWinsAndIsNeverReplaced) {
    EmbeddedCodeHook hook;
    EXPECT_FALSE(hook.is_set());
    EXPECT_TRUE(hook.install(&first));
    EXPECT_FALSE(hook.install(&second));
    EXPECT_FALSE(hook.install(nullptr));
    ASSERT_EQ(hook.get(), &first);
    EXPECT_EQ(hook.get()(FenceLanguage::C, "")->halstead_volume, 1.0);
}

TEST(EmbeddedCodeHook, ConcurrentFillsInstallExactlyOne) {
    EmbeddedCodeHook hook;
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            if (hook.install(i % 2 == 0 ? &first : &second)) ++winners;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_TRUE(hook.get() == &first || hook.get() == &second);
}

}  // namespace
