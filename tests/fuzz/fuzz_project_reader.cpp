// Any input: the reader never crashes, leaks or hangs; whatever it accepts writes out and
// reads back to the same text; and the block-wise line scanner splits the same lines as the
// rules applied one byte at a time.
#include "errors.h"
#include "line_reader.h"
#include "project_file.h"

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

void CheckLines(std::string_view text)
{
    LineScanner scanner(text);
    std::string_view line;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        std::size_t end = i;
        while (end < text.size() && text[end] != '\0' && text[end] != '\r' && text[end] != '\n') ++end;
        Require(scanner.next(line), "the scanner ends too early");
        Require(line == text.substr(i, end - i), "the scanner splits another line");
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        i = end < text.size() && text[end] != '\0' ? end + 1 : end;
    }
    Require(!scanner.next(line), "the scanner finds a line after the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckLines(text);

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
