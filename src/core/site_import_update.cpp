#include "site_import.h"

#include "ascii.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace dendrix {

namespace {

/// A link as pages are told apart: without fragment, scheme and host case folded.
std::string WithoutFragment(std::string_view link)
{
    std::string key(link.substr(0, link.find('#')));
    const std::size_t authority = key.find("://");
    if (authority != std::string::npos && authority < key.find('/')) {
        const std::size_t path = std::min(key.find_first_of("/?", authority + 3), key.size());
        for (std::size_t i = 0; i < path; ++i) key[i] = AsciiLower(key[i]);
    }
    return key;
}

bool StartsWith(std::string_view text, std::string_view head)
{
    return text.compare(0, head.size(), head) == 0;
}

/// True when `link` points into the imported site rather than somewhere the author added.
bool InScope(std::string_view link, const ImportResult& fresh)
{
    if (link.empty()) return false;
    if (fresh.scopesAreOrigins) {
        const std::string folded = AsciiFolded(link);
        for (const std::string& origin : fresh.linkScopes) {
            if (!StartsWith(folded, origin)) continue;
            if (folded.size() == origin.size() || std::strchr("/?#", folded[origin.size()])) return true;
        }
        return false;
    }
    if (link.front() == '/' || link.front() == '#') return false;
    const std::size_t colon = link.find(':');
    if (colon != std::string_view::npos && colon < link.find('/')) return false;
    for (const std::string& scope : fresh.linkScopes)
        if (scope.empty() ? !StartsWith(link, "../") : StartsWith(link, scope)) return true;
    return false;
}

std::string_view Unmarked(std::string_view caption)
{
    return StartsWith(caption, kRemovedMark) ? caption.substr(std::strlen(kRemovedMark)) : caption;
}

}  // namespace

UpdateReport UpdateImportedTree(NodeTree& project, const ImportResult& fresh, bool prune)
{
    UpdateReport report;
    const NodeTree& site = fresh.tree;
    if (site.empty()) return report;

    std::unordered_map<std::string, TreeNode*> byLink;  // the first entry in tree order for a link
    project.forEach([&](TreeNode* n) {
        if (!n->link().empty()) byLink.emplace(WithoutFragment(n->link()), n);
    });
    std::unordered_set<std::string> freshLinks;
    site.forEach([&](const TreeNode* n) {
        if (!n->link().empty()) freshLinks.insert(WithoutFragment(n->link()));
    });
    const auto matchByLink = [&](const TreeNode* n) -> TreeNode* {
        if (n->link().empty()) return nullptr;
        const auto found = byLink.find(WithoutFragment(n->link()));
        return found == byLink.end() ? nullptr : found->second;
    };

    const std::vector<TreeNode*>& order = site.preOrder();
    std::vector<TreeNode*> match(order.size(), nullptr);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const TreeNode* f = order[k];
        TreeNode* m = matchByLink(f);
        if (!m && k == 0) m = project.root();
        if (!m && !f->isDocument()) {
            // A folder without a page of its own is the one where the author keeps its pages,
            // else a folder of the same caption where the site has it.
            for (const TreeNode* c : f->children()) {
                const TreeNode* kept = matchByLink(c);
                if (kept && kept->parent() && !kept->parent()->isDocument()) {
                    m = kept->parent();
                    break;
                }
            }
            const TreeNode* parent = f->parent() ? match[site.absoluteIndex(f->parent())] : nullptr;
            for (int r = 0; !m && parent && r < parent->childCount(); ++r) {
                TreeNode* c = parent->child(r);
                if (!c->isDocument() && AsciiFolded(Unmarked(c->caption())) == AsciiFolded(f->caption())) m = c;
            }
        }
        if (m) {
            match[k] = m;
            if (!f->link().empty() && StartsWith(m->caption(), kRemovedMark))
                m->setCaption(std::string(Unmarked(m->caption())));
            continue;
        }
        // New: beside the entry of the page before it, else last in its folder's entry.
        TreeNode* parent = f->parent() ? match[site.absoluteIndex(f->parent())] : nullptr;
        int row = parent ? parent->childCount() : static_cast<int>(project.topLevel().size());
        if (f->parent() && f->row() > 0) {
            const TreeNode* previous = match[site.absoluteIndex(f->parent()->child(f->row() - 1))];
            if (previous && previous->parent() == parent) row = previous->row() + 1;
        }
        TreeNode* made = project.insertChild(parent, row, f->caption());
        made->setImageIndex(f->imageIndex());
        made->setRecord(f->recordValue());
        match[k] = made;
        if (!f->link().empty()) ++report.added;
    }

    std::vector<TreeNode*> gone;
    project.forEach([&](TreeNode* n) {
        if (InScope(n->link(), fresh) && !freshLinks.count(WithoutFragment(n->link()))) gone.push_back(n);
    });
    for (const TreeNode* n : gone)
        report.removed.push_back(std::string(Unmarked(n->caption())) + " (" + std::string(n->link()) + ")");
    if (!prune) {
        for (TreeNode* n : gone)
            if (!StartsWith(n->caption(), kRemovedMark)) n->setCaption(kRemovedMark + std::string(n->caption()));
        return report;
    }
    // Deepest first, so that a folder is looked at after what it held.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        TreeNode* n = *it;
        if (n->childCount() > 0 || !n->parent()) {
            n->setLink({});
            n->setCaption(std::string(Unmarked(n->caption())));
            continue;
        }
        TreeNode* parent = n->parent();
        project.remove(n);
        // Folders that held nothing else go too; the top one stays.
        while (parent->parent() && !parent->isDocument() && parent->childCount() == 0 && parent->link().empty()) {
            TreeNode* above = parent->parent();
            project.remove(parent);
            parent = above;
        }
    }
    return report;
}

}  // namespace dendrix
