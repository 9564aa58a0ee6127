// Questions about the machine and the process: the network adapters and
// their hardware addresses (operators can be bound to machines by them), the
// computer, host and user names, and a few process facts.
//
// Adapters. Linux reports interfaces in no fixed order, so the list here is
// sorted by interface name. The loopback interface and interfaces without a
// hardware address (all-zero, or none, such as tunnels) are left out; virtual
// adapters (bridges, veth, ifb) with an address stay, like any other. "The
// first adapter" is the first of this list: the non-loopback adapter with a
// non-zero hardware address whose name sorts first. The same machine gives
// the same answer as long as its set of adapters does not change.
//
// Address text: each byte of the hardware address as two upper-case
// hexadecimal digits, joined by "-" (an Ethernet adapter gives 17 characters,
// XX-XX-XX-XX-XX-XX).
//
// The process and the machine: the command line, the environment, the
// current folder, the special folders, the mounted file systems (the
// machine's "drives"), the DNS domain, the public address and whether the
// machine is online. Nothing here keeps state: every call asks the system
// again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr;

namespace orvo {

struct NetworkAdapter {
    std::string name;     // interface name, e.g. "eth0"
    std::string address;  // hardware address text
};

// The special folders a program may ask for. Each kind maps to the nearest
// Linux folder (GetFolderPath gives the path whether or not the folder
// exists); kinds without a Linux counterpart give "":
//
//   $HOME: Profile
//   user folders, from $XDG_CONFIG_HOME/user-dirs.dirs, else the usual
//   folder under $HOME:
//     Desktop, DesktopDirectory            XDG_DESKTOP_DIR      ~/Desktop
//     Personal, MyDocuments                XDG_DOCUMENTS_DIR    ~/Documents
//     MyMusic                              XDG_MUSIC_DIR        ~/Music
//     MyPictures                           XDG_PICTURES_DIR     ~/Pictures
//     MyVideo                              XDG_VIDEOS_DIR       ~/Videos
//     Templates                            XDG_TEMPLATES_DIR    ~/Templates
//     CommonDocuments                      XDG_PUBLICSHARE_DIR  ~/Public
//   $XDG_CONFIG_HOME (~/.config): AppData; its "autostart": Startup, AltStartup
//   $XDG_DATA_HOME (~/.local/share): LocalAppData; its "applications":
//     Programs, StartMenu; its "Trash": BitBucket
//   $XDG_CACHE_HOME (~/.cache): InternetCache
//   fixed folders of the system:
//     /usr/share/applications   CommonStartMenu, CommonPrograms
//     /etc/xdg/autostart        CommonStartup, CommonAltStartup
//     /usr/share/fonts          Fonts
//     /usr/share/templates      CommonTemplates
//     /usr/share/themes         Resources
//     /var/lib                  CommonAppData
//     /usr                      Windows (the system's own installation)
//     /usr/lib                  System, SystemX86 (the system's libraries)
//     /opt                      ProgramFiles, ProgramFilesX86
//     /usr/local/lib            ProgramFilesCommon, ProgramFilesCommonX86
//   "" (virtual folders or no counterpart): Internet, Controls, Printers,
//     Favorites, Recent, SendTo, Drives, Network, NetHood,
//     CommonDesktopDirectory, PrintHood, CommonFavorites, Cookies, History,
//     CommonAdminTools, AdminTools, Connections, CommonMusic, CommonPictures,
//     CommonVideo, ResourcesLocalized, CommonOemLinks, CdBurnArea,
//     ComputersNearMe
//
// $HOME is the environment's when it is an absolute path, else the account's
// home folder; an $XDG_*_HOME that is not an absolute path is ignored, as the
// XDG base-directory rules say.
enum class TSpecialFolder {
    Desktop,
    Internet,
    Programs,
    Controls,
    Printers,
    Personal,
    Favorites,
    Startup,
    Recent,
    SendTo,
    BitBucket,
    StartMenu,
    MyDocuments,
    MyMusic,
    MyVideo,
    DesktopDirectory,
    Drives,
    Network,
    NetHood,
    Fonts,
    Templates,
    CommonStartMenu,
    CommonPrograms,
    CommonStartup,
    CommonDesktopDirectory,
    AppData,
    PrintHood,
    LocalAppData,
    AltStartup,
    CommonAltStartup,
    CommonFavorites,
    InternetCache,
    Cookies,
    History,
    CommonAppData,
    Windows,
    System,
    ProgramFiles,
    MyPictures,
    Profile,
    SystemX86,
    ProgramFilesX86,
    ProgramFilesCommon,
    ProgramFilesCommonX86,
    CommonTemplates,
    CommonDocuments,
    CommonAdminTools,
    AdminTools,
    Connections,
    CommonMusic,
    CommonPictures,
    CommonVideo,
    Resources,
    ResourcesLocalized,
    CommonOemLinks,
    CdBurnArea,
    ComputersNearMe,
};

class TEnvironment {
public:
    TEnvironment() = delete;

    // Every adapter with a hardware address, in name order (see above).
    static std::vector<NetworkAdapter> GetAdapters();
    // The address text of the first adapter; "" when there is none.
    static std::string GetMacAddress();
    // The computer's name: the host name up to its first ".", cut to 15
    // characters (the length of a NetBIOS name); "" when it cannot be read.
    static std::string GetMachineName();
    // The host name as the system reports it; "" when it cannot be read.
    static std::string GetHostName();
    // The first IPv4 address the host name resolves to, dotted; "" when none.
    static std::string GetIPAddress();
    // The account the process runs as; "" when it cannot be found.
    static std::string GetUserName();
    // The folder of the running executable, with a trailing "/".
    static std::string GetApplicationPath();
    static unsigned GetProcessorCount();

    // Hardware address bytes as text ("" for no bytes).
    static std::string FormatHardwareAddress(const unsigned char* bytes, std::size_t count);

    // ---- the process

    // The arguments the process was started with, the program first (from
    // /proc/self/cmdline); empty when they cannot be read.
    static std::vector<std::string> GetCommandLineArgs();
    // The same arguments as one line, as a shell would take them back:
    // joined by single blanks, an argument that is empty or holds anything
    // but letters, digits and "_@%+=:,./-" put in single quotes (a quote
    // inside written '\'').
    static std::string GetCommandLine();
    // The arguments in the contents of a /proc/<pid>/cmdline file: texts
    // each ended by a NUL (a last one without its NUL still counts).
    static std::vector<std::string> SplitCommandLine(std::string_view raw);
    // Arguments joined as GetCommandLine joins them.
    static std::string JoinCommandLine(const std::vector<std::string>& args);

    // The current folder ("" when it cannot be read, e.g. it was removed).
    static std::string GetCurrentDirectory();
    // Makes path the current folder; throws std::system_error (with the
    // system's error) when it cannot.
    static void SetCurrentDirectory(const std::string& path);

    // The value of an environment variable; "" when it is not set.
    static std::string GetEnvironmentVariable(const std::string& name);
    // Sets (or replaces) a variable of this process; false for a name the
    // system refuses (empty or holding "="). Not safe while other threads
    // read the environment.
    static bool SetEnvironmentVariable(const std::string& name, const std::string& value);
    // Every variable as "NAME=value", in the environment's order; entries
    // without a name before their first "=" are left out.
    static std::vector<std::string> GetEnvironmentVariables();
    // Replaces $NAME and ${NAME} (NAME: letters, digits and "_", not
    // starting with a digit) by the variable's value; a variable that is not
    // set, and a "$" that starts no such name, stay as written. Values are
    // put in as they are, not expanded again.
    static std::string ExpandEnvironmentVariables(std::string_view text);

    static std::string GetNewLine() { return "\n"; }
    // Milliseconds since the machine started (time asleep included).
    static std::uint64_t GetTickCount();
    // The program always runs with a user in front of it.
    static bool GetUserInteractive() { return true; }

    // ---- folders and drives

    // The folder of a special-folder kind (see TSpecialFolder); "" for a kind
    // without counterpart.
    static std::string GetFolderPath(TSpecialFolder folder);
    // The folder of the system's shared libraries (/usr/lib).
    static std::string GetSystemDirectory();
    // The mount points of the mounted file systems (from /proc/self/mounts),
    // in mount order, each once.
    static std::vector<std::string> GetLogicalDrives();
    // The mount points listed in the contents of a mounts file, each once.
    // Left out, as they hold no user files: the kernel's interface file
    // systems (proc, sysfs, cgroup, devpts, ...), everything mounted under
    // /proc, /sys and /dev, and the memory file systems (tmpfs) under /run
    // (removable media under /run/media stay); lines that are not mount
    // entries too. The octal escapes of the file (\040 for a blank) are
    // decoded.
    static std::vector<std::string> ParseMounts(std::string_view text);

    // ---- the network

    // The DNS domain of the machine: what follows the first "." of the
    // host's canonical name, else the domain the resolver appends (the last
    // "domain" or "search" line of /etc/resolv.conf, the first name of a
    // "search" line); "" when neither gives one.
    static std::string GetUserDomainName();
    // The resolver's domain from the contents of a resolv.conf file.
    static std::string ResolverDomain(std::string_view resolvConf);

    // This machine's address as the world sees it: the trimmed IPv4 or IPv6
    // address a what-is-my-address page at probeUrl answers with a GET; ""
    // when probeUrl is empty, the request fails or the answer is no address.
    static std::string GetPublicIPAddress(const std::string& probeUrl);

    // Whether the system reports a connection: an interface other than
    // loopback is up and running and holds an address that is neither a
    // loopback nor a link-local one (an unplugged machine still has its
    // IPv6 link-local addresses).
    static bool HasNetworkConnection();
    // Whether one interface entry (its flags and address) counts as such a
    // connection.
    static bool CountsAsConnection(unsigned flags, const sockaddr* address);
    // Whether a TCP connection to "host:port" ("[v6address]:port" for an
    // IPv6 address) is accepted within timeoutMs; false for a text of
    // another form.
    static bool CanConnect(const std::string& hostPort, int timeoutMs);
    // Online: the system reports a connection and, when probes are given,
    // at least one of them accepts a connection (each tried in turn within
    // timeoutMs).
    static bool GetIsOnline(const std::vector<std::string>& probes = {}, int timeoutMs = 3000);
};

}  // namespace orvo
