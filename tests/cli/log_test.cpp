#include "engine/log.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace log = zarnu_engine::log;
using log::Level;

TEST(LogFilter, ParsesDefaultAndTargetLevels) {
    std::vector<std::string> malformed;
    log::Filter f = log::parse_filter(" warn, zarnu_engine::metric_selector=info,zarnu_engine=OFF ,,"
                                      "zarnu::x=loud,=debug,zarnu::commands",
                                      malformed);
    EXPECT_EQ(f.default_level, Level::Warn);
    EXPECT_EQ(f.level_for("zarnu_engine::metric_selector"), Level::Info);
    EXPECT_EQ(f.level_for("zarnu_engine::diff"), Level::Off);
    EXPECT_EQ(f.level_for("zarnu::commands"), Level::Trace);
    EXPECT_EQ(f.level_for("other"), Level::Warn);
    EXPECT_EQ(malformed, (std::vector<std::string>{"zarnu::x=loud", "=debug"}));

    EXPECT_EQ(log::parse_filter("", malformed).level_for("any"), Level::Error);
}

std::string read_all(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
    return text;
}

TEST(Logger, WritesWholeFilteredLinesAndRemembersErrors) {
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    std::vector<std::string> malformed;
    log::configure(log::parse_filter("zarnu_engine=warn,zarnu::commands=off", malformed), log::Style::Never, sink);
    log::reset_error_logged();

    log::info("zarnu_engine::concurrent_files", "hidden {}", 1);
    EXPECT_FALSE(log::error_logged());
    // An error record that the filter drops still counts.
    log::error("zarnu::commands", "dropped");
    EXPECT_TRUE(log::error_logged());

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) log::warn("zarnu_engine::concurrent_files", "File doesn't exist: {}-{}", t, i);
        });
    }
    for (auto& th : threads) th.join();

    std::string text = read_all(sink);
    std::fclose(sink);
    log::configure(log::Filter{}, log::Style::Never, stderr);
    log::reset_error_logged();

    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    std::size_t lines = 0, pos = 0;
    while ((pos = text.find('\n', pos)) != std::string::npos) ++lines, ++pos;
    EXPECT_EQ(lines, 200u);
    // "[2026-01-02T03:04:05Z WARN  zarnu_engine::concurrent_files] File doesn't exist: 0-0"
    std::size_t first_end = text.find('\n');
    std::string first = text.substr(0, first_end);
    ASSERT_GE(first.size(), 21u);
    EXPECT_EQ(first[0], '[');
    EXPECT_EQ(first[20], 'Z');
    EXPECT_NE(first.find(" WARN  zarnu_engine::concurrent_files] File doesn't exist: "), std::string::npos) << first;
}

}  // namespace
