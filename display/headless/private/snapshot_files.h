// The file operations of the snapshot folder, each system with its own
// calls (on Windows without std::filesystem, which would bring the C++
// library's locales into the player and double its size). Paths are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace placard::snapshot_files {

// `name` inside `folder`, with the system's separator.
std::string join(const std::string &folder, const std::string &name);

// Makes the folder and any missing parents; each returns what went wrong.
// `where` starts the message ("snapshot folder NAME").
std::optional<std::string> makeFolder(const std::string &folder, const std::string &where);
// The names in the folder.
std::optional<std::string> listFolder(const std::string &folder, const std::string &where,
                                      std::vector<std::string> &names);
void removeFile(const std::string &path);
// A new file of these bytes; nothing stays behind on failure.
std::optional<std::string> writeWhole(const std::string &path, const std::string &bytes);
// Renames `from` to `to`, replacing it; on failure `from` is removed.
std::optional<std::string> moveIntoPlace(const std::string &from, const std::string &to);

} // namespace placard::snapshot_files
