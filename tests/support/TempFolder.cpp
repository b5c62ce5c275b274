/*
 * Makes a uniquely named folder when the object is constructed and deletes the whole tree when it
 * is destroyed; in between, files are written and entries listed by joining names to the one
 * stored path.
 */
#include "TempFolder.hpp"

#include "Files.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sheetforge-test-XXXXXX").string();
    // mkdtemp replaces the six X's inside pattern itself, so afterwards pattern is the path of the
    // new folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder in " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder() {
    // Errors go to ec because a destructor must not throw.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

std::string TempFolder::Write(std::string_view name, std::string_view content) const {
    const fs::path file = m_path / name;
    WriteFile(file, content);
    return file.string();
}

std::set<std::string> TempFolder::Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace testsupport
