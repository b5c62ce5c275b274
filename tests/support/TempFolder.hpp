// A fresh folder below the system's temporary folder, removed with
// everything in it when the object goes, even where a test took permissions
// away.
//
//     testsupport::TempFolder tmp;
//     const std::string path = tmp.Write("data.xml", "<Root_Element/>");
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }

    // Writes a file of that name into the folder; its full path.
    std::string Write(std::string_view name, std::string_view content) const;
    // The names of the folder's entries.
    std::set<std::string> Entries() const;

private:
    std::filesystem::path m_path;
};

}  // namespace testsupport
