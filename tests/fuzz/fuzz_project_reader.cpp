// Any input: the reader never crashes, leaks or hangs; whatever it accepts writes out and
// reads back to the same text; and reading the bytes in small chunks splits the same lines
// as reading them whole.
#include "errors.h"
#include "line_reader.h"
#include "project_file.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace dendrix;

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_project_reader: %s\n", what);
        std::abort();
    }
}

void CheckChunkedLines(std::string_view text)
{
    const int fd = memfd_create("dnx", 0);
    Require(fd >= 0, "memfd_create failed");
    Require(write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()), "memfd write failed");
    lseek(fd, 0, SEEK_SET);
    FileLineScanner chunked(fd, "memfd", 3);
    LineScanner whole(text);
    std::string_view a, b;
    for (;;) {
        const bool more = whole.next(a);
        Require(more == chunked.next(b), "chunked reading ends elsewhere");
        if (!more) break;
        Require(a == b, "chunked reading splits another line");
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckChunkedLines(text);

    Project project;
    try {
        if (ReadProjectText(text, project) != ReadStatus::Ok) return 0;
    } catch (const Error&) {
        return 0;
    }
    // Nothing the reader accepts may be refused by the writer, and one write is a fixed point.
    std::string written;
    try {
        written = WriteProjectText(project.tree, project.settings);
    } catch (const Error& e) {
        std::fprintf(stderr, "writer refused what the reader accepted: %s\n", e.what());
        std::abort();
    }
    Project again;
    Require(ReadProjectText(written, again) == ReadStatus::Ok, "written text not read back");
    Require(again.tree.count() == project.tree.count(), "node count changed");
    Require(WriteProjectText(again.tree, again.settings) == written, "second write differs");
    return 0;
}
