#include <gtest/gtest.h>

#include "core/language.hpp"

using zarnu_core::Language;
using zarnu_core::language_from_str;

TEST(LanguageFromStr, AcceptsTrimmedAsciiFoldedWords) {
    struct Case {
        const char* input;
        Language expected;
    };
    const Case cases[] = {
        {"  python\t", Language::Python},
        {"PY", Language::Python},
        {"Md", Language::Markdown},
        {" RUBY ", Language::Ruby},
        {"typescript\xC2\xA0", Language::TypeScript},
        {"\xE3\x80\x80go\xE2\x80\xA8", Language::Go},
        {"pwsh", Language::PowerShell},
        {"php8", Language::Php},
        {"h", Language::C},
        {"mdown", Language::Markdown},
        {"dml", Language::Sql},
        {"JavaScript", Language::JavaScript},
    };
    for (const auto& c : cases) {
        auto r = language_from_str(c.input);
        ASSERT_TRUE(r.ok()) << c.input;
        EXPECT_EQ(r.value(), c.expected) << c.input;
    }
}

TEST(LanguageFromStr, FailsWithTheUnchangedInput) {
    for (const char* input : {"php6", "python3", "", "   ", "R\xC3\x9C" "BY", " Klingon ", "typescripts",
                              // Malformed bytes that resemble a three-byte space are not trimmed.
                              "\xE2\x80zpy", "py\xE2\x80" "0"}) {
        auto r = language_from_str(input);
        ASSERT_FALSE(r.ok()) << input;
        EXPECT_EQ(r.error(), input);
    }
}

TEST(LanguageForms, TextAndDebugNames) {
    EXPECT_EQ(zarnu_core::to_text(Language::Sql), "sql");
    EXPECT_EQ(zarnu_core::to_debug(Language::Sql), "Sql");
    EXPECT_EQ(zarnu_core::to_text(Language::PowerShell), "powershell");
    EXPECT_EQ(zarnu_core::to_debug(Language::Tsx), "Tsx");
}
