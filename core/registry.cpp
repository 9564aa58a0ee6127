/*
 * Keeps a tree of keys and text values in one file, with no parsed copy held between calls. A read
 * parses the file into a Content, answers from it and drops it. A change goes through Mutate,
 * which takes the lock file, loads, applies the caller's lambda and saves only if that reports a
 * change. The current key and the last error do persist in the object; a mutex guards them, and
 * the private helpers expect their caller to hold it. The value operations need an earlier
 * successful OpenKey.
 */
#include "core/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <system_error>
#include <utility>

#include "common/ascii_case.h"
#include "common/util.h"

namespace orvo::core {

namespace {

// is_transparent lets find and count take a string_view without building a std::string. Names that
// NameLess ranks neither way share one map entry, so "User" and "USER" cannot both exist.
struct CaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return NameLess(a, b); }
};

using Values = std::map<std::string, std::string, CaseLess>;

// `count` must not exceed names.size(). {A, B, C} with 2 gives "A\B"; 0 gives "", the root.
std::string Join(const std::vector<std::string>& names, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += '\\';
        out += names[i];
    }
    return out;
}

bool HasPrefixFolded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// True when `key` lies strictly below `parent` ("" is the root).
bool IsBelow(std::string_view key, std::string_view parent) {
    if (parent.empty()) return !key.empty();
    // The size test comes first so that key[parent.size()] stays in range. The separator test
    // keeps siblings apart: below "A", "A\B" passes, but "AB\C" fails because its second character
    // is 'B'.
    return key.size() > parent.size() + 1 && key[parent.size()] == '\\' &&
           HasPrefixFolded(key, parent);
}

enum class Field { Path, Name, Text };

// An unsigned char makes both hex digits valid indexes from 0 to 15: '=' (0x3D) becomes "%3D".
void AppendEscaped(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0x0F];
}

std::string Encode(std::string_view s, Field field) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that the bytes of UTF-8 letters (0x80 and up) are not taken for control
        // characters.
        const auto c = static_cast<unsigned char>(s[i]);
        // '%' must be escaped too, or Decode would change texts that merely look escaped: "%41" is
        // written as "%2541" and reads back as "%41", not "A". Escaped control characters keep a
        // line break in a value from ending its line.
        bool escape = c < 0x20 || c == 0x7F || c == '%';
        if (field == Field::Path) escape = escape || c == ']';
        // Load splits a line at its first '=', so a name must hide that character while a text may
        // keep it. A leading '[', ';' or '#' would turn the line into a header or a comment.
        if (field == Field::Name)
            escape = escape || c == '=' || (i == 0 && (c == '[' || c == ';' || c == '#'));
        if (escape)
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Needs no Field, since %XX means the same everywhere. A '%' without two hex digits after it is
// kept as it stands, so "100%" and "%zz" come back unchanged.
std::string Decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = HexDigit(s[i + 1]);
            const int lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Closes the descriptor on every way out, including the early returns of Load and Mutate.
class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { if (fd_ >= 0) ::close(fd_); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

// Reads errno, so it must be called directly after the failed call, before another one can
// overwrite it.
std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

struct FileRegistry::Content {
    // Every key by its full path; a key's parents are always present too.
    // The root ("") is implicit and only stored when it holds values.
    std::map<std::string, Values, CaseLess> keys;

    // Works from the top down: {A, B} creates "A", then "A\B". Existing keys and their values are
    // left alone. `*created` is only ever set to true, so the caller must start it at false.
    void CreatePath(const std::vector<std::string>& names, bool* created = nullptr) {
        for (size_t n = 1; n <= names.size(); ++n) {
            auto [it, inserted] = keys.try_emplace(Join(names, n));
            if (inserted && created) *created = true;
        }
    }
    bool Exists(std::string_view path) const { return path.empty() || keys.count(path) > 0; }
    // Null for an absent key, and also for a root without values, although Exists is true for the
    // root.
    const Values* Find(std::string_view path) const {
        auto it = keys.find(path);
        return it == keys.end() ? nullptr : &it->second;
    }
};

// ---- name helpers -----------------------------------------------------------

bool NameLess(std::string_view a, std::string_view b) {
    // Only the common length is compared byte by byte; if that part is equal, the shorter name
    // comes first, so "plug" precedes "Plug1". "Ab" and "aB" rank neither way and therefore count
    // as equal.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

// An empty vector (the root) and nullopt (an invalid path) are different answers, so callers must
// test the optional before using the names.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    std::vector<std::string> names;
    if (path.empty()) return names;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        const std::string_view name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // With the outer backslashes gone, an empty name can only come from two adjacent ones
        // inside: "\A\B\" gives A and B, while "A\\B" is refused.
        if (name.empty()) return std::nullopt;
        names.emplace_back(name);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return names;
}

// ---- IRegistry convenience --------------------------------------------------

std::string IRegistry::ReadString(std::string_view name) {
    // A missing value and an empty one look alike here; TryReadString tells them apart.
    return TryReadString(name).value_or(std::string());
}

long long IRegistry::ReadInteger(std::string_view name, long long fallback) {
    const auto text = TryReadString(name);
    if (!text || text->empty()) return fallback;
    long long value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars stops at the first character it cannot use, so `ptr` must also have reached the
    // end: "42" gives 42, "42x" the fallback. A number too large for long long sets `ec` and gives
    // the fallback as well.
    return (ec == std::errc() && ptr == last) ? value : fallback;
}

bool IRegistry::WriteInteger(std::string_view name, long long value) {
    return WriteString(name, std::to_string(value));
}

bool IRegistry::ReadBool(std::string_view name, bool fallback) {
    const auto text = TryReadString(name);
    if (!text) return fallback;
    if (SameText(*text, "true") || *text == "1") return true;
    if (SameText(*text, "false") || *text == "0") return false;
    return fallback;
}

bool IRegistry::WriteBool(std::string_view name, bool value) {
    return WriteString(name, value ? "True" : "False");
}

// ---- FileRegistry -----------------------------------------------------------

FileRegistry::FileRegistry(std::filesystem::path file) : file_(std::move(file)) {}

std::string FileRegistry::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void FileRegistry::Fail(std::string message) { lastError_ = std::move(message); }

// Empties `out`, then fills it from the whole file. On false the reason is in lastError_ and `out`
// must not be used.
bool FileRegistry::Load(Content& out) {
    out = Content{};
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;  // no file yet: an empty registry
        Fail(ErrnoText("cannot open", file_));
        return false;
    }
    FdCloser closer(fd);
    std::string data;
    char buf[8192];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(ErrnoText("cannot read", file_));
            return false;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }

    std::optional<std::string> section;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos) end = data.size();
        std::string_view line(data.data() + pos, end - pos);
        pos = end + 1;
        // Accepts CRLF files. A value that really ends in a carriage return loses nothing, because
        // Encode writes that character as %0D.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // Forgets the previous key before the header is checked, so that values after a
            // malformed header are skipped instead of landing under the key above it.
            section.reset();
            // The first ']' is the closing one, because Encode writes a ']' inside a path as %5D.
            const size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            const auto names = SplitKeyPath(Decode(line.substr(1, close - 1)));
            if (!names) continue;
            out.CreatePath(*names);
            section = Join(*names, names->size());
            continue;
        }
        if (!section) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        Values& values = out.keys[*section];
        std::string name = Decode(line.substr(0, eq));
        std::string text = Decode(line.substr(eq + 1));
        // When a name occurs twice under a key, the later line wins. A repeated header adds to the
        // same key.
        values.insert_or_assign(std::move(name), std::move(text));
    }
    return true;
}

bool FileRegistry::Save(const Content& content) {
    std::string text = "; ORVO registry: [key path] then name=text lines, %XX escapes\n";
    for (const auto& [path, values] : content.keys) {
        // A key without values needs no line of its own when a key below it
        // has one: reading creates every key's parents.
        if (values.empty()) {
            // An empty root needs no line, as it exists anyway. A root with values is written
            // under "[]", which Load reads back as the path "".
            if (path.empty()) continue;
            bool implied = false;
            // With "A" and "A\B" both empty, only "[A\B]" is written, and loading it creates "A"
            // again. The deepest key has nothing below it and so keeps its own header.
            for (const auto& other : content.keys)
                if (IsBelow(other.first, path)) implied = true;
            if (implied) continue;
        }
        text += '\n';
        text += '[';
        text += Encode(path, Field::Path);
        text += "]\n";
        for (const auto& [name, value] : values) {
            text += Encode(name, Field::Name);
            text += '=';
            text += Encode(value, Field::Text);
            text += '\n';
        }
    }

    try {
        WriteFileAtomically(file_, text);
    } catch (const std::system_error& e) {
        Fail(e.what());
        return false;
    }
    return true;
}

// The lock sits on a separate file because saving renames a new file over the registry; a lock on
// the registry itself would stay with the replaced file. Each call opens the lock file anew, so
// flock also keeps apart two registry objects within one process.
template <class Fn>
bool FileRegistry::Mutate(Fn&& change) {
    const std::filesystem::path lockPath = file_.string() + ".lock";
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) {
        Fail(ErrnoText("cannot open", lockPath));
        return false;
    }
    FdCloser closer(lockFd);  // closing releases the lock
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            Fail(ErrnoText("cannot lock", lockPath));
            return false;
        }
    }
    // Loading must come after locking. Content read earlier could miss another writer's change,
    // and Save would then overwrite it.
    Content content;
    if (!Load(content)) return false;
    // Refused and Unchanged both leave the file untouched; they differ only in the result the
    // caller sees.
    switch (change(content)) {
        case Change::Refused: return false;
        case Change::Unchanged: return true;
        case Change::Changed: break;
    }
    return Save(content);
}

// With `canCreate` the call goes through Mutate and takes the lock file; without it the file is
// only read. The current key is replaced only on success, so a failed call leaves the earlier key
// open.
bool FileRegistry::OpenKey(std::string_view path, bool canCreate) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    const auto names = SplitKeyPath(path);
    if (!names) {
        Fail("invalid key path: " + std::string(path));
        return false;
    }
    std::string joined = Join(*names, names->size());
    bool ok = false;
    if (canCreate) {
        ok = Mutate([&](Content& c) {
            bool created = false;
            c.CreatePath(*names, &created);
            return created ? Change::Changed : Change::Unchanged;
        });
    } else {
        Content c;
        ok = Load(c) && c.Exists(joined);
    }
    if (ok) current_ = std::move(joined);
    return ok;
}

bool FileRegistry::HasCurrentKey() const {
    std::lock_guard lock(mutex_);
    return current_.has_value();
}

std::string FileRegistry::CurrentPath() const {
    std::lock_guard lock(mutex_);
    return current_.value_or(std::string());
}

void FileRegistry::CloseKey() {
    std::lock_guard lock(mutex_);
    current_.reset();
}

bool FileRegistry::KeyExists(std::string_view path) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    const auto names = SplitKeyPath(path);
    if (!names) return false;
    Content c;
    return Load(c) && c.Exists(Join(*names, names->size()));
}

bool FileRegistry::CreateKey(std::string_view path) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    const auto names = SplitKeyPath(path);
    if (!names) {
        Fail("invalid key path: " + std::string(path));
        return false;
    }
    return Mutate([&](Content& c) {
        bool created = false;
        c.CreatePath(*names, &created);
        return created ? Change::Changed : Change::Unchanged;
    });
}

// The current key stays set even when it is the one deleted: reads then find nothing, and a later
// WriteString creates it again.
bool FileRegistry::DeleteKey(std::string_view path) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    const auto names = SplitKeyPath(path);
    if (!names || names->empty()) {
        Fail("cannot delete key: " + std::string(path));
        return false;
    }
    const std::string joined = Join(*names, names->size());
    return Mutate([&](Content& c) {
        bool removed = false;
        // The whole map is scanned because the keys below a parent need not follow it directly:
        // "A1" sorts between "A" and "A\B", since '1' is a smaller byte than the backslash.
        for (auto it = c.keys.begin(); it != c.keys.end();) {
            if (SameText(it->first, joined) || IsBelow(it->first, joined)) {
                it = c.keys.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        // Deleting a key that does not exist counts as a failure.
        return removed ? Change::Changed : Change::Refused;
    });
}

bool FileRegistry::DeleteValue(std::string_view name) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    if (!current_) {
        Fail("no key open");
        return false;
    }
    return Mutate([&](Content& c) {
        auto it = c.keys.find(*current_);
        if (it == c.keys.end()) return Change::Refused;
        auto value = it->second.find(name);
        if (value == it->second.end()) return Change::Refused;
        // Removing the last value keeps the key itself; Save then writes a bare header for it
        // unless a key below implies it.
        it->second.erase(value);
        return Change::Changed;
    });
}

std::vector<std::string> FileRegistry::GetKeyNames() {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    std::vector<std::string> names;
    Content c;
    if (!current_ || !Load(c)) return names;
    const std::string& parent = *current_;
    for (const auto& [path, values] : c.keys) {
        if (!IsBelow(path, parent)) continue;
        const std::string_view rest =
            parent.empty() ? std::string_view(path) : std::string_view(path).substr(parent.size() + 1);
        // Keeps direct children only. For parent "A", "A\B" leaves "B", while "A\B\C" leaves "B\C"
        // and is dropped; "A\B" has its own entry anyway.
        if (rest.find('\\') == std::string_view::npos) names.emplace_back(rest);
    }
    return names;  // map order is already name order
}

std::vector<std::string> FileRegistry::GetValueNames() {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    std::vector<std::string> names;
    Content c;
    if (!current_ || !Load(c)) return names;
    // No entry means the key was deleted after OpenKey, or is a root without values; both give an
    // empty list.
    if (const Values* values = c.Find(*current_))
        for (const auto& [name, text] : *values) names.push_back(name);
    return names;
}

// Takes no lock itself: TryReadString locks mutex_, and a std::mutex must not be locked twice by
// one thread.
bool FileRegistry::ValueExists(std::string_view name) {
    return TryReadString(name).has_value();
}

std::optional<std::string> FileRegistry::TryReadString(std::string_view name) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    Content c;
    if (!current_ || !Load(c)) return std::nullopt;
    const Values* values = c.Find(*current_);
    if (!values) return std::nullopt;
    auto it = values->find(name);
    if (it == values->end()) return std::nullopt;
    // Returns a copy, since the Content it comes from ends with this call.
    return it->second;
}

bool FileRegistry::WriteString(std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    if (!current_) {
        Fail("no key open");
        return false;
    }
    // current_ was joined from a path that had already been split successfully, so this split
    // cannot fail and `names` is used untested.
    const auto names = SplitKeyPath(*current_);
    return Mutate([&](Content& c) {
        // The key may have been deleted meanwhile by another registry object.
        c.CreatePath(*names);
        // operator[] also makes the entry for the root, which CreatePath does not store.
        Values& values = c.keys[*current_];
        auto it = values.find(name);
        if (it == values.end()) {
            values.emplace(std::string(name), std::string(value));
        } else {
            // An identical text saves rewriting the file. The comparison is exact, so "true" over
            // "True" is still written.
            if (it->second == value) return Change::Unchanged;
            it->second.assign(value);
        }
        return Change::Changed;
    });
}

std::shared_ptr<FileRegistry> OpenProgramRegistry(const std::filesystem::path& programDir) {
    return std::make_shared<FileRegistry>(programDir / kRegistryFileName);
}

}  // namespace orvo::core
