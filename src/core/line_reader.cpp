#include "line_reader.h"

#include "errors.h"

#include <unistd.h>
#include <cerrno>

namespace dendrix {

std::vector<std::string> ReadLines(std::string_view text)
{
    std::vector<std::string> lines;
    LineScanner scanner(text);
    std::string_view line;
    while (scanner.next(line)) lines.emplace_back(line);
    return lines;
}

FileLineScanner::FileLineScanner(int fd, std::string path, std::size_t chunkSize)
    : fd_(fd), path_(std::move(path)), buffer_(std::max<std::size_t>(chunkSize, 2))
{
}

void FileLineScanner::fill()
{
    finder_.reset();
    // Keep the unread part, and grow while it fills more than half the buffer so that every
    // read brings at least half a buffer: a line of any length costs linear time.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < buffer_.size() / 2) buffer_.resize(buffer_.size() * 2);
    ssize_t n;
    do n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    while (n < 0 && errno == EINTR);
    if (n < 0) throw Error("Cannot open file " + path_);
    if (n == 0) {
        eof_ = true;
        return;
    }
    const char* added = buffer_.data() + end_;
    if (const void* nul = std::memchr(added, '\0', static_cast<std::size_t>(n))) {
        // A NUL ends the text: nothing after it is seen.
        end_ += static_cast<std::size_t>(static_cast<const char*>(nul) - added);
        eof_ = true;
        return;
    }
    end_ += static_cast<std::size_t>(n);
}

bool FileLineScanner::nextSlow(std::string_view& line)
{
    std::size_t scanned = 0;  // bytes of the unread part known to hold no line end
    for (;;) {
        const char* data = buffer_.data();
        const char* p = finder_.find(data + begin_ + scanned, data + end_);
        if (p != data + end_) {
            auto at = static_cast<std::size_t>(p - data);
            if (*p == '\r' && at + 1 == end_ && !eof_) {
                // Whether an LF follows is only known after the next read.
                scanned = at - begin_;
                fill();
                continue;
            }
            line = std::string_view(data + begin_, at - begin_);
            if (*p == '\r' && at + 1 < end_ && data[at + 1] == '\n') ++at;
            begin_ = at + 1;
            return true;
        }
        if (eof_) {
            if (begin_ == end_) return false;
            line = std::string_view(data + begin_, end_ - begin_);
            begin_ = end_;
            return true;
        }
        scanned = end_ - begin_;
        fill();
    }
}

bool FileLineScanner::atEnd()
{
    while (begin_ == end_ && !eof_) fill();
    return begin_ == end_;
}

}  // namespace dendrix
