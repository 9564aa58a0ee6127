// The framework's registry: a small hierarchical key/value store kept in one
// text file beside the program (orvo.registry). Packages record themselves
// in it when installed and the module manager reads it at start.
//
// Keys are paths of names joined with backslashes ("SYSTEM\LOADMODULE\USER"),
// always taken from the root; leading and trailing backslashes are ignored,
// an empty name inside a path makes the path invalid. Key names and value
// names compare without regard to ASCII letter case; the first spelling used
// is the one kept. Values are UTF-8 texts; the integer and Boolean accessors
// store their decimal / True-False text.
//
// An IRegistry has one current key: OpenKey makes a key current, the value
// operations act on it and CloseKey forgets it. With no key open the value
// operations fail (false / empty).
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::core {

class IRegistry {
public:
    virtual ~IRegistry() = default;

    // Makes `path` the current key; creates it (and its parents) when it is
    // missing and `canCreate` is set. True when the key is open.
    virtual bool OpenKey(std::string_view path, bool canCreate) = 0;
    // True when a key is open.
    virtual bool HasCurrentKey() const = 0;
    // Path of the current key as first spelled when created; "" when none.
    virtual std::string CurrentPath() const = 0;
    virtual bool KeyExists(std::string_view path) = 0;
    // Creates the key and its parents without opening it.
    virtual bool CreateKey(std::string_view path) = 0;
    // Deletes the key with every key and value below it (not the root).
    virtual bool DeleteKey(std::string_view path) = 0;
    // True when a value of that name was deleted from the current key.
    virtual bool DeleteValue(std::string_view name) = 0;
    // Names of the direct sub-keys of the current key, in name order.
    virtual std::vector<std::string> GetKeyNames() = 0;
    // Names of the values of the current key, in name order.
    virtual std::vector<std::string> GetValueNames() = 0;
    virtual bool ValueExists(std::string_view name) = 0;
    // The value's text, or nothing when there is no such value or no open key.
    virtual std::optional<std::string> TryReadString(std::string_view name) = 0;
    // Writes (or overwrites) a value of the current key; true when stored.
    virtual bool WriteString(std::string_view name, std::string_view value) = 0;
    virtual void CloseKey() = 0;

    // Convenience reads on top of the text values.
    // "" when the value is missing.
    std::string ReadString(std::string_view name);
    // `fallback` when the value is missing or not a whole decimal number.
    long long ReadInteger(std::string_view name, long long fallback = 0);
    bool WriteInteger(std::string_view name, long long value);
    // True for "True" / "1" in any case, false for "False" / "0", otherwise `fallback`.
    bool ReadBool(std::string_view name, bool fallback = false);
    bool WriteBool(std::string_view name, bool value);
};

// Closes the registry's current key when it goes out of scope.
class RegistryKeyGuard {
public:
    explicit RegistryKeyGuard(IRegistry& reg) : reg_(&reg) {}
    ~RegistryKeyGuard() { if (reg_) reg_->CloseKey(); }
    RegistryKeyGuard(const RegistryKeyGuard&) = delete;
    RegistryKeyGuard& operator=(const RegistryKeyGuard&) = delete;
    // Leaves the key open.
    void Release() { reg_ = nullptr; }

private:
    IRegistry* reg_;
};

// File name of the registry inside the program folder.
inline constexpr char kRegistryFileName[] = "orvo.registry";

// The registry kept in one file.
//
// Every read loads the file afresh, so several registry objects and several
// processes see each other's changes. Every change is a read-modify-write
// under an exclusive advisory lock on "<file>.lock": the file is re-read,
// changed, written to a temporary file in the same folder, flushed to disk
// and renamed over the old one. A reader therefore always sees a complete
// file, and two writers never lose each other's changes. A missing file
// reads as an empty registry; a line that cannot be understood is ignored.
//
// File format (UTF-8, LF line ends):
//   ; comment
//   [SYSTEM\LOADMODULE\USER]
//   Plug_p0101.so=Module=/opt/orvo/Plug_p0101.so;load=True
// A key is a "[path]" line followed by its values as "name=text" lines. In
// names and texts "%" and control characters are written as %XX; in names
// also "=" and a leading "[", ";" or "#"; in key paths "%", control
// characters and "]" likewise.
class FileRegistry final : public IRegistry {
public:
    explicit FileRegistry(std::filesystem::path file);

    const std::filesystem::path& FilePath() const { return file_; }
    // What went wrong in the last failed operation ("" after a success).
    std::string LastError() const;

    bool OpenKey(std::string_view path, bool canCreate) override;
    bool HasCurrentKey() const override;
    std::string CurrentPath() const override;
    bool KeyExists(std::string_view path) override;
    bool CreateKey(std::string_view path) override;
    bool DeleteKey(std::string_view path) override;
    bool DeleteValue(std::string_view name) override;
    std::vector<std::string> GetKeyNames() override;
    std::vector<std::string> GetValueNames() override;
    bool ValueExists(std::string_view name) override;
    std::optional<std::string> TryReadString(std::string_view name) override;
    bool WriteString(std::string_view name, std::string_view value) override;
    void CloseKey() override;

private:
    struct Content;  // the parsed file
    enum class Change { Unchanged, Changed, Refused };

    bool Load(Content& out);
    template <class Fn> bool Mutate(Fn&& change);
    bool Save(const Content& content);
    void Fail(std::string message);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::optional<std::string> current_;  // normalised path of the open key
    std::string lastError_;
};

// The registry beside the program: <programDir>/orvo.registry.
std::shared_ptr<FileRegistry> OpenProgramRegistry(const std::filesystem::path& programDir);

// Splits a key path into its names; nothing when the path is invalid.
// "" and "\" are the root (no names).
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

// The order of key and value names: ASCII letters without regard to case
// (names are equal as SameText has it, common/ascii_case.h).
bool NameLess(std::string_view a, std::string_view b);

}  // namespace orvo::core
