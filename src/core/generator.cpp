#include "generator.h"

#include "errors.h"
#include "file_io.h"
#include "runtime_chunks.h"
#include "styles.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dendrix {

namespace {

constexpr std::string_view kEol = "\r\n";

/// True when one of the eight bytes of w is one that JsEscape replaces.
inline bool HasSpecialByte(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return (zeroByte(w ^ (ones * '\\')) | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\'')) |
            zeroByte(w ^ (ones * '\r')) | zeroByte(w ^ (ones * '\n'))) != 0;
}

inline bool HasSpecialByte(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return HasSpecialByte(w);
}

char* PutEscapedByte(char* to, char ch)
{
    switch (ch) {
    case '\\': *to++ = '\\'; *to++ = '\\'; break;
    case '"':
    case '\'': *to++ = '\\'; *to++ = '"'; break;
    case '\r': *to++ = '\\'; *to++ = 'r'; break;
    case '\n': *to++ = '\\'; *to++ = 'n'; break;
    default: *to++ = ch;
    }
    return to;
}

/// Writes the escaped text at `to`, which has room for twice its length; returns the end.
/// Plain text, the common case, moves eight bytes at a time, and a plain last block of
/// eight overlaps the one before it instead of going byte by byte.
char* PutJsEscaped(char* to, std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (text.size() < 8) {
        for (; p < end; ++p) to = PutEscapedByte(to, *p);
        return to;
    }
    while (end - p >= 8) {
        if (HasSpecialByte(p)) {
            for (const char* stop = p + 8; p < stop; ++p) to = PutEscapedByte(to, *p);
        } else {
            std::memcpy(to, p, 8);
            to += 8;
            p += 8;
        }
    }
    if (p == end) return to;
    // Fewer than eight left. When the last eight bytes hold nothing to replace, the ones
    // before p among them went out unchanged, so the block can be written over them.
    if (!HasSpecialByte(end - 8)) {
        const std::size_t overlap = static_cast<std::size_t>(8 - (end - p));
        std::memcpy(to - overlap, end - 8, 8);
        return to + (8 - overlap);
    }
    for (; p < end; ++p) to = PutEscapedByte(to, *p);
    return to;
}

/// True for an optional sign followed by one or more decimal digits: such a Target is a
/// number literal in the script and is written as it stands.
bool IsDecimalInteger(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

/// Where the script goes: a buffer that, when a file is attached, is emptied into the file
/// whenever it fills, so that a large script never sits in memory whole. Each line first
/// asks for room for its longest possible form; the puts then need no checks.
class ScriptOut {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    explicit ScriptOut(int fd = -1) : fd_(fd), buffer_(fd >= 0 ? 2 * kChunk : 1 << 16) {}

    void room(std::size_t bytes)
    {
        if (used_ + bytes <= buffer_.size()) return;
        if (fd_ >= 0) flush();
        if (used_ + bytes > buffer_.size()) buffer_.resize(std::max(2 * buffer_.size(), used_ + bytes));
    }
    void put(std::string_view text)
    {
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }
    void put(char ch) { buffer_[used_++] = ch; }
    void number(std::uint64_t value)
    {
        char* at = buffer_.data() + used_;
        used_ = static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - buffer_.data());
    }
    /// A double-quoted, escaped string: needs room for 2 * size + 2.
    void quoted(std::string_view text)
    {
        put('"');
        used_ = static_cast<std::size_t>(PutJsEscaped(buffer_.data() + used_, text) - buffer_.data());
        put('"');
    }
    /// Ends a line (room for its CR LF is part of every line's request).
    void line()
    {
        put(kEol);
        if (fd_ >= 0 && used_ >= kChunk) flush();
    }
    /// A whole line of fixed text.
    void line(std::string_view text)
    {
        room(text.size() + 2);
        put(text);
        line();
    }
    /// Writes what is left; false when any write failed.
    bool finish()
    {
        if (fd_ >= 0) flush();
        return ok_;
    }
    std::string text() const { return std::string(buffer_.data(), used_); }

private:
    void flush()
    {
        ok_ = ok_ && WriteAll(fd_, std::string_view(buffer_.data(), used_));
        used_ = 0;
    }

    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

constexpr std::size_t kNumber = 24;  // room for one decimal number

std::string JoinPath(const std::string& dir, std::string_view name)
{
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}


bool HasWriteBit(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

/// A file of the out folder, rewritten in place: opened (or created), written from the start
/// and cut to the new length. Writing over the old file's pages costs little more than
/// reading it, where a new file renamed over the old one costs several times as much for a
/// large script; and unlike a saved project the output holds nothing that another build
/// cannot make again. A failed write reports the file, as the error box shows it. The same
/// targets fail as for a project save: a missing or read-only folder, a read-only file, a
/// folder in the file's place.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) : failure_("Cannot create file " + path)
    {
        const auto slash = path.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        struct stat dirStat, old;
        if (::stat(dir.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode) || !HasWriteBit(dirStat.st_mode))
            throw failure_;
        // Permission bits count even for the superuser, as a read-only attribute would.
        if (::stat(path.c_str(), &old) == 0 &&
            (!S_ISREG(old.st_mode) || !HasWriteBit(old.st_mode) || ::access(path.c_str(), W_OK) != 0))
            throw failure_;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) throw failure_;
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    int fd() const { return fd_; }

    /// Cuts the file where the writing ended and closes it; `written` says whether every
    /// write succeeded.
    void commit(bool written)
    {
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        written = written && end >= 0 && ::ftruncate(fd_, end) == 0;
        const bool closed = ::close(std::exchange(fd_, -1)) == 0;
        if (!written || !closed) throw failure_;
    }

private:
    Error failure_;
    int fd_ = -1;
};

}  // namespace

std::string JsEscape(std::string_view text)
{
    std::string out(2 * text.size(), '\0');
    out.resize(static_cast<std::size_t>(PutJsEscaped(out.data(), text) - out.data()));
    return out;
}

namespace {

/// Walks over a large tree wait on memory: node, record and texts are separate blocks.
/// Asking for them a few nodes ahead, in the order each becomes known, hides the waits.
inline void Prefetch(const std::vector<const TreeNode*>& nodes, std::size_t i)
{
#if defined(__GNUC__)
    if (i + 16 < nodes.size()) __builtin_prefetch(nodes[i + 16]);
    if (i + 8 < nodes.size()) {
        // A record spans two cache lines: link and target, then state and image name.
        const char* record = reinterpret_cast<const char*>(&nodes[i + 8]->record());
        __builtin_prefetch(record);
        __builtin_prefetch(record + sizeof(TMyRec) - 1);
        __builtin_prefetch(nodes[i + 8]->caption().data());
    }
    if (i + 4 < nodes.size()) {
        __builtin_prefetch(nodes[i + 4]->record().Link.data());
        __builtin_prefetch(nodes[i + 4]->record().ImageName.data());
    }
#else
    (void)nodes;
    (void)i;
#endif
}

void AppendChunk(ScriptOut& out, int chunk)
{
    for (std::string_view line : RuntimeChunkLines(chunk)) out.line(line);
}

void WriteScript(const NodeTree& tree, const GlobalOptions& options, ScriptOut& out)
{
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    const std::size_t count = tree.count();

    // One walk gathers what the blocks before the data lines need, so that only the data
    // lines visit the nodes again: each node's parent, whether it is a folder marked opened,
    // and the icon number of every node that names an image (distinct names in order of
    // first appearance, folders included).
    std::vector<const TreeNode*> nodes;
    nodes.reserve(count);
    tree.forEach([&nodes](const TreeNode* node) { nodes.push_back(node); });
    std::vector<std::uint32_t> parentOf(count);
    enum : char { kDocument = 1, kMarkedOpen = 2, kOpen = 4 };
    std::vector<char> flags(count);
    std::unordered_map<std::string_view, std::uint32_t> iconNumbers;
    std::vector<std::string_view> icons;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> iconCases;  // entry, icon number
    for (std::uint32_t i = 0; i < count; ++i) {
        {
            const TreeNode* node = nodes[i];
            Prefetch(nodes, i);
            const TreeNode* parent = node->parent();
            parentOf[i] = parent ? static_cast<std::uint32_t>(tree.absoluteIndex(parent)) : kNone;
            const TMyRec& record = node->record();
            const std::string& state = record.OpenState;
            if (node->isDocument()) flags[i] = kDocument;
            else if (state.size() == 1 && state[0] == '1') flags[i] = kMarkedOpen;
            if (!record.ImageName.empty()) {
                const auto it =
                    iconNumbers.try_emplace(record.ImageName, static_cast<std::uint32_t>(icons.size())).first;
                if (it->second == icons.size()) icons.push_back(record.ImageName);
                iconCases.emplace_back(i, it->second);
            }
        }
    }

    AppendChunk(out, 1);
    for (std::size_t n = 0; n < icons.size(); ++n) {
        out.room(2 * icons[n].size() + 2 * kNumber);
        out.put("  this.ic");
        out.number(n);
        out.put(" = ");
        out.quoted(icons[n]);
        out.put(' ');
        out.line();
    }
    AppendChunk(out, 2);

    if (icons.empty()) {
        out.line("   doc.write(\"src='\"+this.iconSrc+\"' border=0>\")");
    } else {
        out.line("   switch(this.id){");
        for (const auto& [entry, icon] : iconCases) {
            out.room(64 + 2 * kNumber);
            out.put("   case ");
            out.number(entry);
            out.put(": doc.write(\"src='\"+this.ic");
            out.number(icon);
            out.put("+\"' border=0>\"); break;");
            out.line();
        }
        out.line("   default: doc.write(\"src='\"+this.iconSrc+\"' border=0>\");");
        out.line("   } ");
    }
    AppendChunk(out, 3);

    // Folders to open at start: those marked opened and every ancestor of theirs but the
    // root. Marks only travel from a node to its parent, which has a smaller index, so one
    // descending pass closes the set upwards. Documents marked this way open nothing.
    for (std::size_t i = count; i-- > 1;) {
        const std::uint32_t parent = parentOf[i];
        if ((flags[i] & (kMarkedOpen | kOpen)) && parent != kNone && parent != 0) flags[parent] |= kOpen;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if (!(flags[i] & (kMarkedOpen | kOpen)) || (flags[i] & kDocument)) continue;
        out.room(32 + kNumber);
        out.put("    clickOnNode(");
        out.number(i);
        out.put(')');
        out.line();
    }
    AppendChunk(out, 4);

    out.line(options.UseTextLinks ? "USETEXTLINKS = 1 " : "USETEXTLINKS = 0 ");
    out.room(2 * options.TargetFrame.size() + 16);
    out.put("TFRAME=");
    out.quoted(options.TargetFrame);
    out.put(' ');
    out.line();
    out.line("DWIN=0 ");
    out.line("auto_opened_folder=-1;");
    out.line(options.AutoClose ? "bAUTOCLOSE=1;" : "bAUTOCLOSE=0;");
    out.line("");

    // The entry a node's children hang under: the node itself for a folder (the root always
    // counts as one), for a document that of its own parent, so that the children of a
    // document (a file can make one) hang under its nearest folder ancestor. A node without
    // parent other than the root hangs under the root, after the root's subtree.
    // The parent table turns into this one in place: entry i changes only once it is read,
    // and later nodes look up only smaller indexes, which have changed already.
    std::vector<std::uint32_t>& hangOn = parentOf;
    for (std::size_t i = 0; i < count; ++i) {
        const TreeNode* node = nodes[i];
        Prefetch(nodes, i);
        const std::string& caption = node->caption();
        const std::string& link = node->record().Link;
        const std::string& target = node->record().Target;
        const std::uint32_t parentEntry = parentOf[i] != kNone ? hangOn[parentOf[i]] : 0;
        const bool document = i > 0 && node->isDocument();
        hangOn[i] = document ? parentEntry : static_cast<std::uint32_t>(i);
        out.room(2 * (caption.size() + link.size() + target.size()) + 48 + 2 * kNumber);
        if (i == 0) {
            out.put("foldersTree = gFld(");
        } else {
            if (document) {
                out.put("insDoc(");
            } else {
                out.put('a');
                out.number(i);
                out.put(" = insFld(");
            }
            if (parentEntry == 0) {
                out.put("foldersTree");
            } else {
                out.put('a');
                out.number(parentEntry);
            }
            if (!document) {
                out.put(", gFld(");
            } else {
                out.put(", gLnk(");
                if (IsDecimalInteger(target)) out.put(target);
                else out.quoted(target);
                out.put(", ");
            }
        }
        out.quoted(caption);
        out.put(", ");
        out.quoted(link);
        out.put(i == 0 ? ")" : "))");
        out.line();
    }
}

}  // namespace

std::string GenerateScript(const NodeTree& tree, const GlobalOptions& options)
{
    ScriptOut out;
    WriteScript(tree, options, out);
    return out.text();
}

std::string GenerateStyleSheet(const StyleSettings& style)
{
    std::string out;
    for (const std::string& line : RebuildCss(style)) {
        out += line;
        out += kEol;
    }
    return out;
}

BuildStatus BuildOutput(const NodeTree& tree, const ProjectSettings& settings, const std::string& outDir)
{
    if (tree.empty()) return BuildStatus::EmptyTree;
    {
        OutputFile script(JoinPath(outDir, kScriptFileName));
        ScriptOut out(script.fd());
        WriteScript(tree, settings.options, out);
        script.commit(out.finish());
    }
    OutputFile sheet(JoinPath(outDir, kStyleSheetFileName));
    sheet.commit(WriteAll(sheet.fd(), GenerateStyleSheet(settings.style)));
    return BuildStatus::Built;
}

}  // namespace dendrix
