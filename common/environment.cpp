/*
 * Answers questions about the Linux host and the running process: network adapters and names,
 * command line, environment variables, well-known folders, mounted drives and connectivity. The
 * methods keep no state between calls; each one asks the kernel, the C library or a file under
 * /proc or /etc anew. Parsing is mostly split from reading, so methods such as GetCommandLineArgs,
 * GetLogicalDrives and GetUserDomainName read a file whole and hand its text to a parser that
 * takes plain text. Failures mostly come back as an empty text, an empty list or false;
 * SetCurrentDirectory throws instead.
 */
#include "common/environment.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "common/http.h"

// Declared at global scope because it must name the C library's own variable; inside the namespace
// it would be a different, undefined one.
extern char** environ;

namespace orvo {

namespace {

// An all-zero address means that the interface has no hardware address, so both lookups below
// treat it as missing. A count of 0 also gives true.
bool allZero(const unsigned char* bytes, std::size_t count) {
    return std::all_of(bytes, bytes + count, [](unsigned char b) { return b == 0; });
}

// The hardware address of an interface through the socket ioctl, for an
// interface whose packet entry carried none.
std::string ioctlAddress(const std::string& name) {
    // The name and its terminating zero must fit into ifr_name. With IFNAMSIZ at 16, a name of 15
    // characters is the longest accepted; the zero comes from the cleared request, since memcpy
    // copies the name alone.
    if (name.size() >= IFNAMSIZ) return {};
    // The socket is just a handle for the ioctl; nothing is sent through it. It must be closed on
    // each path after this point.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    ifreq req{};
    std::memcpy(req.ifr_name, name.c_str(), name.size());
    std::string text;
    if (::ioctl(fd, SIOCGIFHWADDR, &req) == 0) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(req.ifr_hwaddr.sa_data);
        if (!allZero(bytes, 6)) text = TEnvironment::FormatHardwareAddress(bytes, 6);
    }
    ::close(fd);
    return text;
}

}  // namespace

// Writes two upper-case hex digits per byte, high half first, with a dash before each byte but the
// first: the bytes 0x0A 0xF3 give "0A-F3". A count of 0 gives "".
std::string TEnvironment::FormatHardwareAddress(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// Lists the non-loopback interfaces that have a hardware address, sorted by name. It works in two
// passes: the interface list is read first, then ioctlAddress is tried for names that list gave no
// usable address for.
std::vector<NetworkAdapter> TEnvironment::GetAdapters() {
    // Interface name -> address; a name seen without an address maps to "".
    std::map<std::string, std::string> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_name || (it->ifa_flags & IFF_LOOPBACK)) continue;
        // The same interface appears several times in the list, once per address it holds.
        // Indexing the map creates the entry even when this item has no hardware address, which is
        // what lets the second pass find the name.
        auto& address = found[it->ifa_name];
        // Once an address is stored, later items for the same name are passed over, so the first
        // usable one stays.
        if (!address.empty() || !it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        // sll_halen states the length of the real address, which on some link types is longer than
        // the sll_addr array; the limit keeps the read inside the array.
        const std::size_t len = std::min<std::size_t>(ll->sll_halen, sizeof ll->sll_addr);
        if (len > 0 && !allZero(ll->sll_addr, len)) address = FormatHardwareAddress(ll->sll_addr, len);
    }
    ::freeifaddrs(list);

    std::vector<NetworkAdapter> adapters;
    for (auto& [name, address] : found) {
        if (address.empty()) address = ioctlAddress(name);
        if (!address.empty()) adapters.push_back({name, address});
    }
    return adapters;  // std::map keeps the names in order
}

// Takes the first adapter by name order, not by use or speed: with "eth0" and "wlan0" present it
// gives the address of "eth0". Adding an interface whose name sorts earlier therefore changes the
// result.
std::string TEnvironment::GetMacAddress() {
    const auto adapters = GetAdapters();
    return adapters.empty() ? std::string() : adapters.front().address;
}

std::string TEnvironment::GetHostName() {
    char buffer[256] = {};
    // One byte less than the buffer is offered, so the last zero survives even if the call cuts a
    // long name without ending it.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return buffer;
}

// Cuts at the first dot before limiting the length, so the domain part does not use up the 15
// characters: "build-server-0012.example.org" becomes "build-server-0012" and then
// "build-server-00".
std::string TEnvironment::GetMachineName() {
    std::string name = GetHostName();
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    if (name.size() > 15) name.resize(15);
    return name;
}

// Gives the first IPv4 address the resolver returns for the host's own name. This is what the name
// maps to, not what an interface carries, so a hosts file that maps the name to a loopback address
// gives that address.
std::string TEnvironment::GetIPAddress() {
    const std::string host = GetHostName();
    if (host.empty()) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0) return {};
    std::string text;
    for (addrinfo* it = result; it && text.empty(); it = it->ai_next) {
        if (it->ai_family != AF_INET) continue;
        char buffer[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(it->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, buffer, sizeof buffer)) text = buffer;
    }
    ::freeaddrinfo(result);
    return text;
}

// Looks up the effective user, so a process running under a changed user id reports that user and
// not the one who started it. A user id without an entry in the user database gives "".
std::string TEnvironment::GetUserName() {
    const uid_t uid = ::geteuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no fixed limit, hence the fallback size. The name found below
    // points into this buffer, so it must be copied out, as the return does, before the buffer
    // goes away.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

// Follows the kernel's link to the running executable, so the result does not depend on the
// current folder or on argv[0]. The folder ends in exactly one added or existing "/", and callers
// can append a file name directly.
std::string TEnvironment::GetApplicationPath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

unsigned TEnvironment::GetProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when the count is unknown; callers get at least 1 and can
    // divide by it or size a pool with it.
    return n ? n : 1;
}

// ---- the process

namespace {

// Reads until the end of the stream without asking for the size, because files under /proc report
// a size of 0. A file that cannot be opened looks the same as an empty one.
std::string readWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ASCII ranges are compared directly, so the locale has no influence. Digits are left out here,
// which is why "$1" is not taken as a reference in ExpandEnvironmentVariables.
bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// Characters a shell takes literally. An argument with any other character, such as a blank, "*"
// or "$", is quoted by JoinCommandLine.
bool shellSafe(char c) {
    return isNameChar(c) || std::strchr("@%+=:,./-", c) != nullptr;
}

}  // namespace

// Each argument ends with a zero byte, and empty arguments count: "prog", zero, zero, "x", zero
// gives "prog", "" and "x". The final zero adds no extra empty argument because the loop stops
// once the text is used up; a last piece without a zero is still taken.
std::vector<std::string> TEnvironment::SplitCommandLine(std::string_view raw) {
    std::vector<std::string> args;
    while (!raw.empty()) {
        const auto end = raw.find('\0');
        args.emplace_back(raw.substr(0, end));
        if (end == std::string_view::npos) break;
        raw.remove_prefix(end + 1);
    }
    return args;
}

// Builds a line that a POSIX shell would split back into the same arguments. An empty argument
// becomes '' and so keeps its place; without the quotes it would vanish.
std::string TEnvironment::JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& arg : args) {
        if (!line.empty()) line += ' ';
        if (!arg.empty() && std::all_of(arg.begin(), arg.end(), shellSafe)) {
            line += arg;
            continue;
        }
        line += '\'';
        for (char c : arg) {
            // Nothing can be escaped inside single quotes, so the quoted part is closed, an
            // escaped quote is added and a new part is opened: it's becomes 'it'\''s'.
            if (c == '\'')
                line += "'\\''";
            else
                line += c;
        }
        line += '\'';
    }
    return line;
}

std::vector<std::string> TEnvironment::GetCommandLineArgs() {
    return SplitCommandLine(readWholeFile("/proc/self/cmdline"));
}

std::string TEnvironment::GetCommandLine() { return JoinCommandLine(GetCommandLineArgs()); }

std::string TEnvironment::GetCurrentDirectory() {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return ec ? std::string() : dir.string();
}

// Changes the folder of the whole process, so relative paths in other threads are affected too. On
// failure the folder stays as it was and the exception carries the system's error code.
void TEnvironment::SetCurrentDirectory(const std::string& path) {
    if (::chdir(path.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot change to folder " + path);
}

// A variable that is not set and one set to the empty text both give "".
// ExpandEnvironmentVariables asks getenv itself because it has to tell the two apart.
std::string TEnvironment::GetEnvironmentVariable(const std::string& name) {
    const char* value = ::getenv(name.c_str());
    return value ? value : std::string();
}

bool TEnvironment::SetEnvironmentVariable(const std::string& name, const std::string& value) {
    // A name with "=" could not be told from its value in the NAME=value entries. An empty value
    // is allowed: it sets the variable to "" and does not remove it.
    if (name.empty() || name.find('=') != std::string::npos) return false;
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

std::vector<std::string> TEnvironment::GetEnvironmentVariables() {
    std::vector<std::string> entries;
    // The array ends with a null pointer, and environ itself can be null after the environment has
    // been cleared.
    for (char** it = environ; it && *it; ++it) {
        const char* eq = std::strchr(*it, '=');
        // Entries without "=" or with nothing before it have no usable name and are left out.
        if (eq && eq != *it) entries.emplace_back(*it);
    }
    return entries;
}

// Makes a single pass from left to right. Inserted values are not scanned again, so a value that
// itself contains "$NAME" stays as it is and cannot cause endless expansion.
std::string TEnvironment::ExpandEnvironmentVariables(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A "$" as the last character has no name after it and is plain text. This test also makes
        // the read of the next character below valid.
        if (c != '$' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        // $NAME or ${NAME}: find the name and the end of the reference.
        std::size_t nameStart = i + 1;
        const bool braced = text[nameStart] == '{';
        if (braced) ++nameStart;
        std::size_t nameEnd = nameStart;
        if (nameEnd < text.size() && isNameStart(text[nameEnd]))
            while (nameEnd < text.size() && isNameChar(text[nameEnd])) ++nameEnd;
        // refEnd is where copying resumes, one past the closing brace for the braced form. For
        // "${HOME}/a" the name covers positions 2 to 5, nameEnd is 6 and refEnd is 7, so "/a"
        // follows the value.
        std::size_t refEnd = nameEnd;
        bool wellFormed = nameEnd > nameStart;
        if (braced) {
            wellFormed = wellFormed && nameEnd < text.size() && text[nameEnd] == '}';
            ++refEnd;
        }
        const char* value =
            wellFormed ? ::getenv(std::string(text.substr(nameStart, nameEnd - nameStart)).c_str()) : nullptr;
        // Tests for a null pointer and not for an empty text: a variable set to "" is replaced by
        // nothing, while an unset one stays visible in the output.
        if (!value) {
            // Not a reference, or a variable that is not set: keep the "$"
            // and go on from the next character.
            out += c;
            ++i;
            continue;
        }
        out += value;
        i = refEnd;
    }
    return out;
}

// Milliseconds since the system started, including time spent suspended. The fallback clock does
// not count suspended time. 2 seconds and 345678901 nanoseconds give 2000 + 345 = 2345; the
// remainder is cut, not rounded.
std::uint64_t TEnvironment::GetTickCount() {
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// ---- folders and drives

namespace {

// A relative value counts as not set, so the folders built from it do not depend on the current
// folder.
std::string absoluteEnv(const char* name) {
    const char* value = ::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// HOME takes precedence over the user database, so a caller can redirect the folders derived from
// it. With neither available the result is "".
std::string homeFolder() {
    if (auto home = absoluteEnv("HOME"); !home.empty()) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// An empty base stays empty, so an unknown home folder gives "" and not a path directly under "/".
// A null or empty sub returns the base itself; the table rows without a part, such as AppData,
// rely on this.
std::string joinPath(const std::string& base, const char* sub) {
    if (base.empty() || !sub || !*sub) return base;
    return base.back() == '/' ? base + sub : base + "/" + sub;
}

// $XDG_<kind>_HOME, else its default under the home folder.
std::string xdgHome(const char* variable, const char* fallback) {
    auto dir = absoluteEnv(variable);
    return dir.empty() ? joinPath(homeFolder(), fallback) : dir;
}

// The user folder XDG_<key>_DIR from user-dirs.dirs: lines of the form
// XDG_DESKTOP_DIR="$HOME/Desktop" or ="/absolute/path"; "" when the file
// does not name it (or names it in another form, which the file's rules do
// not allow).
std::string userDirFromFile(const std::string& key) {
    std::ifstream in(joinPath(xdgHome("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
    const std::string wanted = "XDG_" + key + "_DIR";
    std::string line, found;
    while (std::getline(in, line)) {
        // Leading blanks are allowed, but the text between them and "=" must equal the wanted name
        // exactly, so a blank before "=" makes the line not match.
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const auto eq = line.find('=', start);
        if (eq == std::string::npos || line.compare(start, eq - start, wanted) != 0) continue;
        std::string quoted = line.substr(eq + 1);
        while (!quoted.empty() && (quoted.back() == ' ' || quoted.back() == '\t' || quoted.back() == '\r'))
            quoted.pop_back();
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') continue;
        std::string value;
        for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
            // A backslash makes the next character literal. The bound keeps the closing quote from
            // being taken as that character.
            if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
            value += quoted[i];
        }
        // "$HOME" must be the whole value or be followed by "/", so "$HOMEDIR/x" is refused.
        // substr(5) drops the five characters of "$HOME" and keeps the rest with its slash. A
        // value in another form leaves an earlier match in place.
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            found = homeFolder() + value.substr(5);
        else if (!value.empty() && value.front() == '/')
            found = value;
        // A later line for the same key wins, as when the shell reads it.
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return found;
}

// The user's own setting wins; the English folder name under home is used when the file gives
// none.
std::string userDir(const char* key, const char* fallback) {
    auto dir = userDirFromFile(key);
    return dir.empty() ? joinPath(homeFolder(), fallback) : dir;
}

// Selects the branch in GetFolderPath that turns a table row into a path. None marks kinds without
// a counterpart, which give "".
enum class Root { None, Home, UserDir, ConfigHome, DataHome, CacheHome, Fixed };

// How part is read depends on root. UserDir rows need both texts and Fixed rows need part, since
// those branches use them without a null test; for the other roots a null part means the root
// folder itself.
struct Place {
    TSpecialFolder kind;
    Root root;
    const char* part;      // sub-folder, user-dir key or fixed path
    const char* fallback;  // user folders: the folder under home
};

using SF = TSpecialFolder;
// Where each special-folder kind lives on Linux (see the header).
constexpr Place kSpecialFolderPlaces[] = {
    {SF::Desktop, Root::UserDir, "DESKTOP", "Desktop"},
    {SF::Internet, Root::None, nullptr, nullptr},
    {SF::Programs, Root::DataHome, "applications", nullptr},
    {SF::Controls, Root::None, nullptr, nullptr},
    {SF::Printers, Root::None, nullptr, nullptr},
    {SF::Personal, Root::UserDir, "DOCUMENTS", "Documents"},
    {SF::Favorites, Root::None, nullptr, nullptr},
    {SF::Startup, Root::ConfigHome, "autostart", nullptr},
    {SF::Recent, Root::None, nullptr, nullptr},
    {SF::SendTo, Root::None, nullptr, nullptr},
    {SF::BitBucket, Root::DataHome, "Trash", nullptr},
    {SF::StartMenu, Root::DataHome, "applications", nullptr},
    {SF::MyDocuments, Root::UserDir, "DOCUMENTS", "Documents"},
    {SF::MyMusic, Root::UserDir, "MUSIC", "Music"},
    {SF::MyVideo, Root::UserDir, "VIDEOS", "Videos"},
    {SF::DesktopDirectory, Root::UserDir, "DESKTOP", "Desktop"},
    {SF::Drives, Root::None, nullptr, nullptr},
    {SF::Network, Root::None, nullptr, nullptr},
    {SF::NetHood, Root::None, nullptr, nullptr},
    {SF::Fonts, Root::Fixed, "/usr/share/fonts", nullptr},
    {SF::Templates, Root::UserDir, "TEMPLATES", "Templates"},
    {SF::CommonStartMenu, Root::Fixed, "/usr/share/applications", nullptr},
    {SF::CommonPrograms, Root::Fixed, "/usr/share/applications", nullptr},
    {SF::CommonStartup, Root::Fixed, "/etc/xdg/autostart", nullptr},
    {SF::CommonDesktopDirectory, Root::None, nullptr, nullptr},
    {SF::AppData, Root::ConfigHome, nullptr, nullptr},
    {SF::PrintHood, Root::None, nullptr, nullptr},
    {SF::LocalAppData, Root::DataHome, nullptr, nullptr},
    {SF::AltStartup, Root::ConfigHome, "autostart", nullptr},
    {SF::CommonAltStartup, Root::Fixed, "/etc/xdg/autostart", nullptr},
    {SF::CommonFavorites, Root::None, nullptr, nullptr},
    {SF::InternetCache, Root::CacheHome, nullptr, nullptr},
    {SF::Cookies, Root::None, nullptr, nullptr},
    {SF::History, Root::None, nullptr, nullptr},
    {SF::CommonAppData, Root::Fixed, "/var/lib", nullptr},
    {SF::Windows, Root::Fixed, "/usr", nullptr},
    {SF::System, Root::Fixed, "/usr/lib", nullptr},
    {SF::ProgramFiles, Root::Fixed, "/opt", nullptr},
    {SF::MyPictures, Root::UserDir, "PICTURES", "Pictures"},
    {SF::Profile, Root::Home, nullptr, nullptr},
    {SF::SystemX86, Root::Fixed, "/usr/lib", nullptr},
    {SF::ProgramFilesX86, Root::Fixed, "/opt", nullptr},
    {SF::ProgramFilesCommon, Root::Fixed, "/usr/local/lib", nullptr},
    {SF::ProgramFilesCommonX86, Root::Fixed, "/usr/local/lib", nullptr},
    {SF::CommonTemplates, Root::Fixed, "/usr/share/templates", nullptr},
    {SF::CommonDocuments, Root::UserDir, "PUBLICSHARE", "Public"},
    {SF::CommonAdminTools, Root::None, nullptr, nullptr},
    {SF::AdminTools, Root::None, nullptr, nullptr},
    {SF::Connections, Root::None, nullptr, nullptr},
    {SF::CommonMusic, Root::None, nullptr, nullptr},
    {SF::CommonPictures, Root::None, nullptr, nullptr},
    {SF::CommonVideo, Root::None, nullptr, nullptr},
    {SF::Resources, Root::Fixed, "/usr/share/themes", nullptr},
    {SF::ResourcesLocalized, Root::None, nullptr, nullptr},
    {SF::CommonOemLinks, Root::None, nullptr, nullptr},
    {SF::CdBurnArea, Root::None, nullptr, nullptr},
    {SF::ComputersNearMe, Root::None, nullptr, nullptr},
};

// Every kind has its row, at its own position.
constexpr bool placesInOrder() {
    // Compares each row's kind with its position and then the number of rows with the last kind's
    // value plus one, so a swapped, doubled or forgotten row fails.
    int i = 0;
    for (const auto& p : kSpecialFolderPlaces)
        if (static_cast<int>(p.kind) != i++) return false;
    return i == static_cast<int>(SF::ComputersNearMe) + 1;
}
// GetFolderPath uses the kind's value as the row index without searching. A new kind therefore
// needs a row at the matching place, and one added after ComputersNearMe also needs the end test
// above changed.
static_assert(placesInOrder(), "one place per special-folder kind, in the kinds' order");

// Kernel interfaces mounted as file systems: no drives.
const std::set<std::string_view>& interfaceFileSystems() {
    // Built once on first use. The views refer to string literals, which live as long as the
    // program. tmpfs is not listed because systemMount judges it by its location.
    static const std::set<std::string_view> types = {
        "autofs",  "binfmt_misc", "bpf",     "cgroup",   "cgroup2",    "configfs", "debugfs",
        "devpts",  "devtmpfs",    "efivarfs", "fusectl", "hugetlbfs",  "mqueue",   "nsfs",
        "proc",    "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs", "tracefs"};
    return types;
}

// Matches whole path components: "/dev" and "/dev/shm" are under "/dev", but "/devices" is not.
bool under(const std::string& mountPoint, std::string_view tree) {
    return mountPoint.compare(0, tree.size(), tree) == 0 &&
           (mountPoint.size() == tree.size() || mountPoint[tree.size()] == '/');
}

// Mounts that hold the system's interfaces and runtime data, not files of
// the user: anything under /proc, /sys and /dev, and the memory file systems
// under /run (removable media mounted under /run/media stay).
bool systemMount(const std::string& mountPoint, const std::string& type) {
    if (interfaceFileSystems().count(type)) return true;
    if (under(mountPoint, "/proc") || under(mountPoint, "/sys") || under(mountPoint, "/dev")) return true;
    // Memory file systems elsewhere stay in the list, for example a tmpfs mounted on /tmp.
    return type == "tmpfs" && under(mountPoint, "/run");
}

// A field of a mounts line with its \ooo escapes decoded.
std::string decodeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // All three digits must lie inside the field, otherwise the backslash is kept as text.
        // "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto octal = field.substr(i + 1, 3);
            if (std::all_of(octal.begin(), octal.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>((octal[0] - '0') * 64 + (octal[1] - '0') * 8 + (octal[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

}  // namespace

// Gives the path where the folder belongs without checking that it exists, so callers must be
// ready for a missing one.
std::string TEnvironment::GetFolderPath(TSpecialFolder folder) {
    // Converted to an unsigned type, a negative value becomes very large, so the one comparison
    // below rejects values outside the table on both sides.
    const auto index = static_cast<std::size_t>(folder);
    if (index >= std::size(kSpecialFolderPlaces)) return {};
    const Place& place = kSpecialFolderPlaces[index];
    switch (place.root) {
        case Root::None: return {};
        case Root::Home: return homeFolder();
        case Root::UserDir: return userDir(place.part, place.fallback);
        case Root::ConfigHome: return joinPath(xdgHome("XDG_CONFIG_HOME", ".config"), place.part);
        case Root::DataHome: return joinPath(xdgHome("XDG_DATA_HOME", ".local/share"), place.part);
        case Root::CacheHome: return joinPath(xdgHome("XDG_CACHE_HOME", ".cache"), place.part);
        case Root::Fixed: return place.part;
    }
    return {};
}

std::string TEnvironment::GetSystemDirectory() { return GetFolderPath(TSpecialFolder::System); }

// Keeps the order of the text and lists a mount point once, even when several file systems are
// mounted on top of each other there.
std::vector<std::string> TEnvironment::ParseMounts(std::string_view text) {
    std::vector<std::string> points;
    std::set<std::string> seen;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type)) continue;
        // Decoding must come after the split into fields: a blank in a mount point is written as
        // "\040", and decoding it earlier would cut "/media/My Disk" in two.
        point = decodeMountField(point);
        if (point.empty() || point.front() != '/') continue;
        if (systemMount(point, type)) continue;
        if (seen.insert(point).second) points.push_back(point);
    }
    return points;
}

std::vector<std::string> TEnvironment::GetLogicalDrives() { return ParseMounts(readWholeFile("/proc/self/mounts")); }

// ---- the network

namespace {

// A fully qualified name may end with the root dot; "example.org." and "example.org" must give the
// same domain.
std::string trimDots(std::string name) {
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

// The host's canonical name as the resolver gives it; "" when none.
std::string canonicalHostName() {
    const std::string host = TEnvironment::GetHostName();
    if (host.empty()) return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    // When the lookup fails, for instance without a network, the plain host name is returned, so
    // the caller can still find a domain in it.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0) return host;
    // The resolver puts the canonical name in the first entry of the list, so the others need not
    // be searched.
    std::string name = result && result->ai_canonname ? result->ai_canonname : host;
    ::freeaddrinfo(result);
    return name;
}

}  // namespace

std::string TEnvironment::ResolverDomain(std::string_view resolvConf) {
    std::string domain;
    std::istringstream in{std::string(resolvConf)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword, first;
        if (!(words >> keyword) || keyword.empty() || keyword[0] == '#' || keyword[0] == ';') continue;
        if (keyword != "domain" && keyword != "search") continue;
        // The last domain or search line is the one the resolver uses.
        domain.clear();
        // Takes the first word as the domain: "search corp.example lan" gives "corp.example". As
        // the old value was cleared before, a later line without a usable word leaves the result
        // empty.
        if (words >> first && first[0] != '#' && first[0] != ';') domain = trimDots(first);
    }
    return domain;
}

// Takes what follows the first dot of the canonical name, so "pc7.corp.example" gives
// "corp.example". A name without a dot, or an IPv4 address in its place, leads to the resolver's
// configuration file instead.
std::string TEnvironment::GetUserDomainName() {
    const std::string name = trimDots(canonicalHostName());
    if (const auto dot = name.find('.'); dot != std::string::npos && dot + 1 < name.size()) {
        // A numeric address as canonical name names no domain.
        unsigned char buffer[sizeof(in6_addr)];
        if (::inet_pton(AF_INET, name.c_str(), buffer) != 1) return name.substr(dot + 1);
    }
    return ResolverDomain(readWholeFile("/etc/resolv.conf"));
}

std::string TEnvironment::GetPublicIPAddress(const std::string& probeUrl) {
    // The qualification is needed: without it the name would find this member first and the call
    // would recurse without end.
    return orvo::GetPublicIPAddress(probeUrl);
}

// Decides for one interface address whether it can reach beyond this machine and its own link.
// Private network addresses count, so true does not prove access to the internet.
bool TEnvironment::CountsAsConnection(unsigned flags, const sockaddr* address) {
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK) || !address) return false;
    if (address->sa_family == AF_INET) {
        const auto ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        const bool loopback = (ip >> 24) == 127;
        const bool linkLocal = (ip >> 16) == 0xA9FE;  // 169.254.0.0/16
        return ip != 0 && !loopback && !linkLocal;
    }
    if (address->sa_family == AF_INET6) {
        const auto& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return !IN6_IS_ADDR_UNSPECIFIED(&ip) && !IN6_IS_ADDR_LOOPBACK(&ip) && !IN6_IS_ADDR_LINKLOCAL(&ip);
    }
    // Other families, such as the AF_PACKET entries getifaddrs also lists, carry no IP address.
    return false;
}

// Reads interface state without sending anything and stops at the first address that counts.
bool TEnvironment::HasNetworkConnection() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (ifaddrs* it = list; it && !connected; it = it->ifa_next)
        connected = CountsAsConnection(it->ifa_flags, it->ifa_addr);
    ::freeifaddrs(list);
    return connected;
}

// Tests whether a TCP connection to "host:port" or "[IPv6]:port" can be opened, and closes it
// again without sending data. Malformed input gives false before any lookup.
bool TEnvironment::CanConnect(const std::string& hostPort, int timeoutMs) {
    std::string host, port;
    if (!hostPort.empty() && hostPort.front() == '[') {
        // For "[::1]:443" the bracket closes at position 4, so the host is the 3 characters from
        // position 1 and the port starts at position 6.
        const auto close = hostPort.find(']');
        if (close == std::string::npos || close + 1 >= hostPort.size() || hostPort[close + 1] != ':') return false;
        host = hostPort.substr(1, close - 1);
        port = hostPort.substr(close + 2);
    } else {
        const auto colon = hostPort.rfind(':');
        // More than one colon means an IPv6 address without brackets, where the port could not be
        // told from the address.
        if (colon == std::string::npos || hostPort.find(':') != colon) return false;
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
    }
    // The order matters: stoi throws on text that is no number and on numbers too large for int,
    // so the length and digit tests must come first.
    if (host.empty() || port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(port) < 1 || std::stoi(port) > 65535)
        return false;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &result) != 0) return false;
    // Set once, after the name lookup, so the addresses share one time limit and a slow lookup
    // comes on top of it. A negative timeout is treated as 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    bool answered = false;
    for (addrinfo* it = result; it && !answered; it = it->ai_next) {
        // Non-blocking, so connect returns at once and the wait is governed by the deadline and
        // not by the system's own, much longer connect timeout.
        const int fd = ::socket(it->ai_family, it->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, it->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, it->ai_addr, it->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now()).count();
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            // A socket becomes writable when the attempt ends, whether it worked or not; SO_ERROR
            // tells the two apart, for example when the connection is refused. Once no time is
            // left, poll is skipped, because a negative timeout would make it wait without limit.
            if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) == 1 &&
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
                answered = true;
        }
        ::close(fd);
    }
    ::freeaddrinfo(result);
    return answered;
}

// The cheap interface test comes first and spares the probes when no address is usable. Without
// probes, that test alone decides.
bool TEnvironment::GetIsOnline(const std::vector<std::string>& probes, int timeoutMs) {
    if (!HasNetworkConnection()) return false;
    if (probes.empty()) return true;
    // Probes run one after another and stop at the first success. The timeout applies to each one,
    // so three failing probes at 2000 ms can take 6 seconds plus their name lookups.
    return std::any_of(probes.begin(), probes.end(),
                       [&](const std::string& probe) { return CanConnect(probe, timeoutMs); });
}

}  // namespace orvo
