#include "engine/source_text.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(SourceText, ReadsRegularUtf8FilesAndRefusesTheRest) {
    const fs::path dir = fs::temp_directory_path() / ("zarnu_source_text_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    write("ok.c", "int x;\n\xC3\xA9\n");
    write("empty.c", "");
    write("bad.c", "int \xFF;\n");
    ASSERT_EQ(::mkfifo((dir / "pipe.c").c_str(), 0600), 0);  // no writer: must not block
    int fd = ::open((dir / "huge.c").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 32), 0);  // sparse, exactly 4 GiB
    ::close(fd);
    fs::create_symlink("ok.c", dir / "link.c");

    struct Case {
        const char* name;
        bool ok;
        std::string text_or_error;
    };
    const Case cases[] = {
        {"ok.c", true, "int x;\n\xC3\xA9\n"},
        {"link.c", true, "int x;\n\xC3\xA9\n"},
        {"empty.c", true, ""},
        {"missing.c", false, "No such file or directory"},
        {"folder", false, "Is a directory"},
        {"pipe.c", false, "not a regular file"},
        {"bad.c", false, "stream did not contain valid UTF-8"},
        {"huge.c", false, "file is too large (4294967296 bytes); files of 4 GiB or more are not supported"},
    };
    for (const auto& c : cases) {
        auto result = zarnu_engine::read_source_text((dir / c.name).string());
        ASSERT_EQ(result.ok(), c.ok) << c.name;
        EXPECT_EQ(c.ok ? result.value() : result.error(), c.text_or_error) << c.name;
    }
    fs::remove_all(dir);

    // A regular file whose size says nothing: /proc gives 0 and has text.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(cmdline.empty());
    const auto proc = zarnu_engine::read_source_text("/proc/self/cmdline");
    ASSERT_TRUE(proc.ok()) << proc.error();
    EXPECT_EQ(proc.value(), cmdline);
}

}  // namespace
