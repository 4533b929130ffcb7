#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace settings {

class SettingsSource;
class SettingsStore;

/// How many files the recent-files list holds.
inline constexpr std::size_t kRecentFileCount = 10;

/// The key of the n-th most recent file, counted from 1: "RecentFile1" to "RecentFile10".
std::string recentFileKey(std::size_t n);

/// The recent files, most recent first: the non-empty values of the keys in order, each path
/// once (a repeated one keeps its first place). Only reads.
std::vector<std::string> readRecentFiles(const SettingsSource &source);

/// `files` with `path` in front and any earlier mention of it dropped, cut to kRecentFileCount.
/// An empty path, or one holding CR or LF (which the file cannot carry), leaves `files` as they
/// are.
std::vector<std::string> withRecentFile(std::vector<std::string> files, const std::string &path);

/// `files` without `path`.
std::vector<std::string> withoutRecentFile(std::vector<std::string> files, const std::string &path);

/// Stores the first kRecentFileCount of `files` under the keys and empties the keys after
/// them, writing only the keys whose value changes. Throws SettingsError as the store does;
/// the keys written before the failing one stay written.
void storeRecentFiles(SettingsStore &store, const std::vector<std::string> &files);

} // namespace settings
