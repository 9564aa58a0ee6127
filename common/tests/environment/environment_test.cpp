// Adapters and hardware addresses, checked against what the kernel shows
// under /sys/class/net, and the names of the machine and the user; the
// command line, the environment, the current folder, the special folders,
// the drives, the resolver's domain and what counts as a connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <system_error>
#include <thread>

#include "common/ascii_case.h"
#include "common/environment.h"

using namespace orvo;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty line, not an error, so callers see a missing
// attribute and an empty one alike. getline also drops the newline that ends a sysfs value.
std::string readLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Interface name -> address in our text form, for every interface the
// kernel lists with a non-zero hardware address, loopback left out.
std::map<std::string, std::string> kernelAdapters() {
    std::map<std::string, std::string> found;
    // With the error code, a missing /sys/class/net gives an end iterator instead of an exception,
    // and the map simply stays empty.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) {
        const std::string name = entry.path().filename().string();
        if (readLine(entry.path() / "type") == "772") continue;  // loopback
        std::string address = readLine(entry.path() / "address");
        // Finding nothing but zeros and colons, as in "00:00:00:00:00:00", means there is no real
        // address. The empty check covers an attribute that can't be read or holds no text.
        if (address.empty() || address.find_first_not_of("0:") == std::string::npos) continue;
        // The kernel writes "00:1a:2b:fe:09:a0"; the two steps turn it into "00-1A-2B-FE-09-A0",
        // the form HardwareAddressText pins down.
        std::replace(address.begin(), address.end(), ':', '-');
        found[name] = UpperAscii(address);
    }
    return found;
}

TEST(EnvironmentTest, AdaptersAreTheKernelsInNameOrder) {
    const auto adapters = TEnvironment::GetAdapters();
    const auto kernel = kernelAdapters();
    std::map<std::string, std::string> ours;
    // Keyed by name, the two lists compare equal whatever order they were read in; the order of
    // GetAdapters is then checked on its own.
    for (const auto& a : adapters) ours[a.name] = a.address;
    EXPECT_EQ(ours, kernel);
    EXPECT_TRUE(std::is_sorted(adapters.begin(), adapters.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    for (const auto& a : adapters) EXPECT_NE(a.name, "lo");
}

TEST(EnvironmentTest, FirstAdapterAddressIsStable) {
    const auto adapters = TEnvironment::GetAdapters();
    const auto mac = TEnvironment::GetMacAddress();
    // GTEST_SKIP returns from the test, so front() below is not reached with an empty list.
    if (adapters.empty()) {
        EXPECT_EQ(mac, "");
        GTEST_SKIP() << "no adapter with a hardware address";
    }
    EXPECT_EQ(mac, adapters.front().address);
    EXPECT_EQ(TEnvironment::GetMacAddress(), mac);
    // Six bytes make 12 digits and 5 dashes, 17 characters. Hardware addresses may have other
    // lengths, for instance 8 bytes and 23 characters, and those are not held to the six-group
    // pattern.
    if (mac.size() == 17) {
        EXPECT_TRUE(std::regex_match(mac, std::regex("([0-9A-F]{2}-){5}[0-9A-F]{2}"))) << mac;
    }
}

TEST(EnvironmentTest, HardwareAddressText) {
    // The values 0x00 and 0x09 show that each byte keeps its leading zero, and the letters must
    // come out in upper case.
    const unsigned char ethernet[] = {0x00, 0x1a, 0x2B, 0xfe, 0x09, 0xa0};
    const unsigned char longer[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(TEnvironment::FormatHardwareAddress(ethernet, 6), "00-1A-2B-FE-09-A0");
    EXPECT_EQ(TEnvironment::FormatHardwareAddress(longer, 8), "DE-AD-BE-EF-00-01-02-03");
    // The second argument is the number of bytes to read, not the size of the array: one byte
    // gives no dash at all, and none gives the empty text.
    EXPECT_EQ(TEnvironment::FormatHardwareAddress(ethernet, 1), "00");
    EXPECT_EQ(TEnvironment::FormatHardwareAddress(ethernet, 0), "");
}

TEST(EnvironmentTest, MachineHostAndUserNames) {
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, because gethostname need not terminate a
    // name it had to cut; the last byte therefore still ends the string.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(TEnvironment::GetHostName(), host);
    const std::string machine = TEnvironment::GetMachineName();
    // Together the three checks describe the host name cut at its first dot and at 15 characters
    // at most: "build-server-01.example.com" may give "build-server-01".
    EXPECT_LE(machine.size(), 15u);
    EXPECT_EQ(std::string(host).rfind(machine, 0), 0u) << "a prefix of the host name";
    EXPECT_EQ(machine.find('.'), std::string::npos);

    const std::string user = TEnvironment::GetUserName();
    EXPECT_FALSE(user.empty());
    if (::geteuid() == 0) {
        EXPECT_EQ(user, "root");
    }

    // A machine without a network may have no address, so empty is accepted. The pattern checks
    // the dotted form only, not that each number is at most 255.
    const std::string ip = TEnvironment::GetIPAddress();
    if (!ip.empty()) {
        EXPECT_TRUE(std::regex_match(ip, std::regex(R"(\d{1,3}(\.\d{1,3}){3})"))) << ip;
    }

    const std::string dir = TEnvironment::GetApplicationPath();
    // Fatal on purpose: back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_GE(TEnvironment::GetProcessorCount(), 1u);
}

}  // namespace

// ---------------------------------------------------------------- the process

namespace {

// Sets or clears environment variables for one test and puts the old
// values back at its end.
class EnvGuard {
public:
    // A null value removes the variable, which differs from setting it to an empty string.
    void set(const std::string& name, const char* value) {
        // Only the first call for a name saves its value. SpecialFoldersFollowHomeAndTheXdgFolders
        // sets HOME twice; saving again on the second call would make the destructor restore the
        // temporary folder instead of the real home.
        if (!saved_.count(name)) {
            const char* old = ::getenv(name.c_str());
            // The text is copied because the pointer from getenv may go stale with the next
            // setenv. nullopt records that the variable was not set, so it gets removed rather
            // than left empty.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }
    // Runs on early returns from failed assertions too. It also undoes changes made past the
    // guard, as long as the name went through set() once before.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// What /bin/sh makes of a command line: each argument it passes, bracketed.
std::string shellArguments(const std::string& line) {
    // printf reuses its format until the arguments run out, so the words a 'b c' print as [a][b
    // c], and an empty argument still shows as [].
    const std::string command = "printf '[%s]' " + line;
    // popen hands its text to a shell of its own. JoinCommandLine quotes the whole command as one
    // word, the outer shell strips that layer, and the inner /bin/sh parses the line exactly as
    // given.
    FILE* pipe = ::popen(("/bin/sh -c " + TEnvironment::JoinCommandLine({command})).c_str(), "r");
    if (!pipe) return "popen failed";
    std::string out;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

TEST(EnvironmentProcessTest, CommandLineSplitAndJoined) {
    using Args = std::vector<std::string>;
    // The lengths are spelled out because a plain literal would end at its first NUL. A NUL closes
    // each argument, two in a row enclose an empty one, and a last argument without its NUL still
    // counts.
    const std::vector<std::pair<std::string, Args>> raw = {
        {std::string(), Args{}},
        {std::string("prog\0", 5), Args{"prog"}},
        {std::string("prog\0-a\0\0b c\0", 13), Args{"prog", "-a", "", "b c"}},
        {std::string("prog\0last", 9), Args{"prog", "last"}},
    };
    for (const auto& [text, args] : raw) EXPECT_EQ(TEnvironment::SplitCommandLine(text), args);

    const Args args = {"/usr/bin/orvo", "--root=/opt/orvo", "update", "a b", "", "it's", "$HOME", "*", "中文"};
    const std::string line = TEnvironment::JoinCommandLine(args);
    // Words of plain characters stay bare. An inner quote closes the quoted part, adds an escaped
    // quote and opens a new part; $HOME and * are quoted so that the shell does not expand them.
    EXPECT_EQ(line, "/usr/bin/orvo --root=/opt/orvo update 'a b' '' 'it'\\''s' '$HOME' '*' '中文'");
    // A shell takes the line back into the same arguments.
    std::string expected;
    for (const auto& a : args) expected += "[" + a + "]";
    EXPECT_EQ(shellArguments(line), expected);

    // This process: its program first, and the line is those arguments.
    const auto own = TEnvironment::GetCommandLineArgs();
    ASSERT_FALSE(own.empty());
    std::error_code ec;
    // Only the file names are compared, since the first argument may be a relative path while the
    // link holds an absolute one.
    EXPECT_EQ(fs::path(own[0]).filename(), fs::read_symlink("/proc/self/exe", ec).filename());
    EXPECT_EQ(TEnvironment::GetCommandLine(), TEnvironment::JoinCommandLine(own));
}

TEST(EnvironmentProcessTest, VariablesReadSetAndListed) {
    EnvGuard env;
    // Besides clearing the variable, this registers the name with the guard, so the value that
    // SetEnvironmentVariable stores below is gone after the test.
    env.set("ORVO_ENV_TEST", nullptr);
    EXPECT_EQ(TEnvironment::GetEnvironmentVariable("ORVO_ENV_TEST"), "");
    EXPECT_TRUE(TEnvironment::SetEnvironmentVariable("ORVO_ENV_TEST", "a b=c"));
    EXPECT_EQ(TEnvironment::GetEnvironmentVariable("ORVO_ENV_TEST"), "a b=c");
    const auto all = TEnvironment::GetEnvironmentVariables();
    EXPECT_EQ(std::count(all.begin(), all.end(), "ORVO_ENV_TEST=a b=c"), 1);
    for (const char* bad : {"", "A=B", "="}) {
        EXPECT_FALSE(TEnvironment::SetEnvironmentVariable(bad, "x")) << bad;
    }

    // Entries without a name before their "=" are no variables.
    char a[] = "A=1", hidden[] = "=C:=C:\\", bare[] = "NOEQUALS", b[] = "B==x", empty[] = "E=";
    // Writable arrays, since environ points to non-const char; the null pointer at the end marks
    // the end of the list.
    char* crafted[] = {a, hidden, bare, b, empty, nullptr};
    char** saved = environ;
    // The whole process sees the crafted list while it is in place, so it is swapped in for one
    // call and put back before the expectation runs.
    environ = crafted;
    const auto listed = TEnvironment::GetEnvironmentVariables();
    environ = saved;
    // The first "=" after a name splits the entry: "B==x" is B with the value "=x", and "E=" is
    // set but empty. Both stay in the list.
    EXPECT_EQ(listed, (std::vector<std::string>{"A=1", "B==x", "E="}));
}

TEST(EnvironmentProcessTest, VariablesExpanded) {
    EnvGuard env;
    env.set("ORVO_X", "x/y");
    env.set("ORVO_EMPTY", "");
    env.set("ORVO_REF", "$ORVO_X");
    env.set("ORVO_UNSET", nullptr);
    // Must be unset: the name in "$ORVO_Xz" is read up to the z, and a value inherited from
    // outside would replace the text the case expects to stay.
    env.set("ORVO_Xz", nullptr);
    // Unlike in a shell, a reference to an unset variable stays as written, while one set to the
    // empty string vanishes. Braces end a name early, so "${ORVO_X}z" gives "x/y" followed by "z".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"$ORVO_X", "x/y"},
        {"${ORVO_X}z", "x/yz"},
        {"a/$ORVO_X/b", "a/x/y/b"},
        {"$ORVO_Xz", "$ORVO_Xz"},            // the longest name counts, and it is not set
        {"${ORVO_UNSET}/$ORVO_UNSET", "${ORVO_UNSET}/$ORVO_UNSET"},
        {"[$ORVO_EMPTY]", "[]"},
        {"$ORVO_REF", "$ORVO_X"},            // a value is not expanded again
        {"${ORVO_X", "${ORVO_X"},            // unclosed
        {"${}", "${}"},
        {"cost $5 and $$", "cost $5 and $$"},
        {"end$", "end$"},
        {"%ORVO_X%", "%ORVO_X%"},
        {"", ""},
    };
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(TEnvironment::ExpandEnvironmentVariables(text), expanded) << text;
}

TEST(EnvironmentProcessTest, CurrentDirectoryReadAndSet) {
    const std::string before = TEnvironment::GetCurrentDirectory();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, fs::current_path().string());

    const fs::path dir = fs::temp_directory_path() / ("orvo_cwd_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TEnvironment::SetCurrentDirectory(dir.string());
    // The system reports the current folder with symbolic links resolved, and the temporary folder
    // may be reached through one, hence the canonical path.
    EXPECT_EQ(TEnvironment::GetCurrentDirectory(), fs::canonical(dir).string());

    // A folder that is not there: the system's error, and no change.
    try {
        TEnvironment::SetCurrentDirectory((dir / "missing").string());
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
    }
    EXPECT_EQ(TEnvironment::GetCurrentDirectory(), fs::canonical(dir).string());

    // The current folder belongs to the whole process, so it is restored for later tests, and
    // before the removal, so that the process does not stand in a deleted folder.
    TEnvironment::SetCurrentDirectory(before);
    fs::remove_all(dir);
    EXPECT_EQ(TEnvironment::GetCurrentDirectory(), before);
}

TEST(EnvironmentProcessTest, ProcessConstants) {
    EXPECT_EQ(TEnvironment::GetNewLine(), "\n");
    EXPECT_TRUE(TEnvironment::GetUserInteractive());
    const auto first = TEnvironment::GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto second = TEnvironment::GetTickCount();
    // The bounds also fix the unit as milliseconds: counted in microseconds the pause would be
    // about 30000, above the upper limit, and in seconds it would fall below 30.
    EXPECT_GE(second - first, 30u);
    EXPECT_LT(second - first, 10000u);
}

// ---------------------------------------------------------------- folders and drives

std::string writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // caller reads it.
    std::ofstream(file) << text;
    return file.string();
}

TEST(EnvironmentFolderTest, SpecialFoldersFollowHomeAndTheXdgFolders) {
    const fs::path home = fs::temp_directory_path() / ("orvo_home_" + std::to_string(::getpid()));
    const std::string h = home.string();
    // The entries cover a trailing slash to drop, a repeated key whose later line wins despite its
    // indent, escaped quotes and a bare $HOME. XDG_DESKTOP_DIRX comes last, so matching keys by
    // prefix would let "/wrong" replace the desktop folder.
    writeFile(home / ".config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
              "XDG_MUSIC_DIR=\"relative/music\"\n"
              "XDG_PICTURES_DIR=\"$HOME/old\"\n"
              "  XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
              "XDG_VIDEOS_DIR=\"$HOME/My \\\"Videos\\\"\"\n"
              "XDG_TEMPLATES_DIR=\"$HOME\"\n"
              "XDG_DESKTOP_DIRX=\"/wrong\"\n");
    EnvGuard env;
    env.set("HOME", h.c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    env.set("XDG_CACHE_HOME", "/var/cache/orvo-user");

    using SF = TSpecialFolder;
    // Kinds with no usable entry fall back to a default below the home folder, and kinds with no
    // counterpart here give an empty text.
    const std::vector<std::pair<SF, std::string>> cases = {
        {SF::Profile, h},
        {SF::Desktop, h + "/Schreibtisch"},
        {SF::DesktopDirectory, h + "/Schreibtisch"},
        {SF::Personal, "/srv/docs"},
        {SF::MyDocuments, "/srv/docs"},
        {SF::MyMusic, h + "/Music"},  // a relative entry is not allowed
        {SF::MyPictures, h + "/Bilder"},
        {SF::MyVideo, h + "/My \"Videos\""},
        {SF::Templates, h},
        {SF::CommonDocuments, h + "/Public"},  // not in the file
        {SF::AppData, h + "/.config"},
        {SF::Startup, h + "/.config/autostart"},
        {SF::LocalAppData, h + "/.local/share"},
        {SF::Programs, h + "/.local/share/applications"},
        {SF::BitBucket, h + "/.local/share/Trash"},
        {SF::InternetCache, "/var/cache/orvo-user"},
        {SF::CommonAppData, "/var/lib"},
        {SF::CommonPrograms, "/usr/share/applications"},
        {SF::System, "/usr/lib"},
        {SF::ProgramFiles, "/opt"},
        {SF::Internet, ""},
        {SF::Cookies, ""},
        {SF::ComputersNearMe, ""},
    };
    for (const auto& [kind, path] : cases)
        EXPECT_EQ(TEnvironment::GetFolderPath(kind), path) << static_cast<int>(kind);
    EXPECT_EQ(TEnvironment::GetSystemDirectory(), "/usr/lib");

    // Every kind answers an absolute path or nothing.
    for (int k = 0; k <= static_cast<int>(SF::ComputersNearMe); ++k) {
        const auto path = TEnvironment::GetFolderPath(static_cast<SF>(k));
        EXPECT_TRUE(path.empty() || path.front() == '/') << k << " " << path;
    }

    // Another configuration folder, holding its own user-dirs.dirs.
    const fs::path config = home / "elsewhere";
    // Only the desktop is named here, so the documents folder must change from "/srv/docs" to the
    // default. That also shows that nothing from the first file is remembered between calls.
    writeFile(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
    env.set("XDG_CONFIG_HOME", config.string().c_str());
    EXPECT_EQ(TEnvironment::GetFolderPath(SF::Desktop), h + "/Desk");
    EXPECT_EQ(TEnvironment::GetFolderPath(SF::MyDocuments), h + "/Documents");
    EXPECT_EQ(TEnvironment::GetFolderPath(SF::AppData), config.string());

    // A HOME that is no absolute path: the account's home folder.
    env.set("HOME", "not/absolute");
    // The pointer refers to storage owned by the library, which a later lookup may overwrite; it
    // is neither freed nor kept.
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(TEnvironment::GetFolderPath(SF::Profile), account->pw_dir);
    fs::remove_all(home);
}

TEST(EnvironmentFolderTest, DrivesAreTheMountedFileSystems) {
    // The fields are device, mount point, type and options, separated by blanks, so a blank inside
    // a path is written as the octal escape \040.
    const std::string mounts =
        "proc /proc proc rw,relatime 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda2 / ext4 rw,relatime 0 0\n"
        "devtmpfs /dev devtmpfs rw 0 0\n"
        "tmpfs /dev/shm tmpfs rw 0 0\n"
        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "tmpfs /run/user/1000 tmpfs rw 0 0\n"
        "/dev/sdb1 /run/media/ann/USB\\040STICK vfat rw 0 0\n"
        "/dev/sda1 /boot/efi vfat rw 0 0\n"
        "server:/export /mnt/share nfs4 rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sda3 /home ext4 rw 0 0\n"
        "/dev/sda3 /home ext4 rw 0 0\n"  // mounted twice: listed once
        "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw 0 0\n"
        "garbage\n"
        "\n"
        "overlay relative overlay rw 0 0\n";
    // The order of the text is kept. The type alone does not decide: tmpfs on /tmp is listed but
    // on /run and /dev/shm it is not, and the USB stick counts although it lies below /run.
    EXPECT_EQ(TEnvironment::ParseMounts(mounts),
              (std::vector<std::string>{"/", "/run/media/ann/USB STICK", "/boot/efi", "/mnt/share", "/tmp", "/home"}));
    EXPECT_TRUE(TEnvironment::ParseMounts("").empty());

    const auto drives = TEnvironment::GetLogicalDrives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), "/"), drives.end()) << "the root file system";
    for (const auto& d : drives) {
        EXPECT_FALSE(d.rfind("/proc", 0) == 0 || d.rfind("/sys", 0) == 0) << d;
    }
}

// ---------------------------------------------------------------- the network

TEST(EnvironmentNetworkTest, ResolverDomain) {
    // The first name of the last "domain" or "search" line counts, without its final dot. A bare
    // "search" still counts as the last line, so it cancels the domain given before it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nameserver 10.0.0.1\nsearch corp.example.com other.example\n", "corp.example.com"},
        {"domain a.example\nsearch b.example\n", "b.example"},  // the last one wins
        {"search b.example\ndomain a.example.\n", "a.example"},
        {"# domain commented.example\n; search also.example\nnameserver 10.0.0.1\n", ""},
        {"search\n", ""},
        {"domain first.example\nsearch\n", ""},
        {"  domain\tspaced.example  # note\n", "spaced.example"},
        {"", ""},
    };
    for (const auto& [text, domain] : cases) EXPECT_EQ(TEnvironment::ResolverDomain(text), domain) << text;

    const std::string live = TEnvironment::GetUserDomainName();
    if (!live.empty()) {
        EXPECT_NE(live.front(), '.');
        EXPECT_NE(live.back(), '.');
    }
}

sockaddr_in ipv4(const char* text) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, text, &a.sin_addr);
    return a;
}

sockaddr_in6 ipv6(const char* text) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, text, &a.sin6_addr);
    return a;
}

TEST(EnvironmentNetworkTest, WhatCountsAsAConnection) {
    // The starting point for the cases: an interface that is both up and running. Dropping either
    // flag, or adding the loopback flag, must be enough to turn the LAN address into no
    // connection.
    const unsigned live = IFF_UP | IFF_RUNNING | IFF_BROADCAST;
    const auto lan = ipv4("192.168.1.20"), loop4 = ipv4("127.0.0.1"), autoconf = ipv4("169.254.7.1"),
               none4 = ipv4("0.0.0.0");
    const auto global6 = ipv6("2001:db8::5"), local6 = ipv6("fe80::1"), loop6 = ipv6("::1"), ula = ipv6("fd00::2");
    // Interface lists also hold link-layer entries. Only the family is filled in here, so the
    // answer has to come from the family and not from any address bytes.
    sockaddr packet{};
    packet.sa_family = AF_PACKET;
    // The result points into its argument, so pass only named variables that outlive the cases; a
    // temporary would leave a dangling pointer in the table.
    const auto as = [](const auto& a) { return reinterpret_cast<const sockaddr*>(&a); };
    struct Case {
        const char* what;
        unsigned flags;
        const sockaddr* address;
        bool connected;
    };
    const std::vector<Case> cases = {
        {"LAN address", live, as(lan), true},
        {"global IPv6", live, as(global6), true},
        {"unique-local IPv6", live, as(ula), true},
        {"up but no carrier", IFF_UP | IFF_BROADCAST, as(lan), false},
        {"down", IFF_RUNNING, as(lan), false},
        {"loopback interface", live | IFF_LOOPBACK, as(lan), false},
        {"loopback address", live, as(loop4), false},
        {"IPv6 loopback", live, as(loop6), false},
        {"IPv4 link-local", live, as(autoconf), false},
        {"IPv6 link-local", live, as(local6), false},
        {"unspecified", live, as(none4), false},
        {"hardware entry", live, &packet, false},
        {"no address", live, nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(TEnvironment::CountsAsConnection(c.flags, c.address), c.connected) << c.what;
}

}  // namespace
