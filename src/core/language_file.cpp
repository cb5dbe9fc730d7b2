/*
 * Splits a text into owned lines and serves them by index; Load only reads the bytes, then goes
 * through FromText.
 */
#include "language_file.h"

#include "errors.h"
#include "file_io.h"
#include "line_reader.h"

namespace dendrix {

LanguageFile LanguageFile::Load(const std::string& path)
{
    return FromText(ReadFileBytes(path, kMaxSize));
}

LanguageFile LanguageFile::FromText(std::string_view text)
{
    LanguageFile file;
    file.lines_ = ReadLines(text);
    return file;
}

const std::string& LanguageFile::line(int i) const
{
    // Negative indexes must be caught before the unsigned cast below.
    if (i < 0 || i >= count()) throw Error("List index out of bounds (" + std::to_string(i) + ")");
    return lines_[static_cast<std::size_t>(i)];
}

}  // namespace dendrix
