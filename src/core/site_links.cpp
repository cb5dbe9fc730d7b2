/*
 * Makes the relative URL from a site folder to a file, comparing the paths as given and, only if
 * that climbs out, as resolved on disk.
 */
#include "site_links.h"

#include "html_text.h"

#include <filesystem>

namespace dendrix {

namespace {

namespace fs = std::filesystem;

fs::path Normal(const std::string& path)
{
    fs::path p = fs::path(path).lexically_normal();
    // "/a/b/" names the same folder as "/a/b", but compares unequal.
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

bool Climbs(const fs::path& relative)
{
    // lexically_relative returns an empty path when no relative form exists; that counts as
    // outside too.
    return relative.empty() || *relative.begin() == "..";
}

}  // namespace

FileLink LinkToFile(const std::string& file, const std::string& siteFolder)
{
    const fs::path target = Normal(file);
    const fs::path folder = Normal(siteFolder);
    const fs::path byName = target.lexically_relative(folder);
    fs::path chosen = byName;
    if (Climbs(byName)) {
        std::error_code targetError, folderError;
        const fs::path realTarget = fs::weakly_canonical(target, targetError);
        const fs::path realFolder = fs::weakly_canonical(folder, folderError);
        if (!targetError && !folderError) {
            const fs::path resolved = realTarget.lexically_relative(realFolder);
            // With "/w/site" a symbolic link to "/data/site", the file "/data/site/a.html" becomes
            // "a.html" here; if resolving fails, the path by name stays.
            if (!Climbs(resolved)) chosen = resolved;
        }
    }
    return {PercentEncodePath(chosen.generic_string()), Climbs(chosen)};
}

}  // namespace dendrix
