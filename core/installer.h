// Installing and uninstalling a package: load its file, let it write (or
// delete) its own registry entry through its exports, unload it. Used by the
// orvo-install tool, which the build runs for every plug-in it makes.
#pragma once

#include <filesystem>
#include <string>

#include "core/registry.h"

namespace orvo::core {

// Loads `package` (made absolute from the current folder), calls its
// InstallModule with `reg` and unloads it. True when the package now has an
// entry that loads; otherwise false with the reason in `error`.
// Leaves no key of `reg` open.
bool InstallPackage(IRegistry& reg, const std::filesystem::path& package, std::string* error = nullptr);

// The same with UnInstallModule. True when the package has no entry afterwards.
bool UninstallPackage(IRegistry& reg, const std::filesystem::path& package, std::string* error = nullptr);

// Deletes the entry named `entryName` (a package file name) without loading
// anything: for entries whose package file is gone. True when one was deleted.
bool ForgetPackage(IRegistry& reg, const std::string& entryName);

}  // namespace orvo::core
