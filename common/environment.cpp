#include "common/environment.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

namespace orvo {

namespace {

bool allZero(const unsigned char* bytes, std::size_t count) {
    return std::all_of(bytes, bytes + count, [](unsigned char b) { return b == 0; });
}

// The hardware address of an interface through the socket ioctl, for an
// interface whose packet entry carried none.
std::string ioctlAddress(const std::string& name) {
    if (name.size() >= IFNAMSIZ) return {};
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

std::vector<NetworkAdapter> TEnvironment::GetAdapters() {
    // Interface name -> address; a name seen without an address maps to "".
    std::map<std::string, std::string> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_name || (it->ifa_flags & IFF_LOOPBACK)) continue;
        auto& address = found[it->ifa_name];
        if (!address.empty() || !it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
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

std::string TEnvironment::GetMacAddress() {
    const auto adapters = GetAdapters();
    return adapters.empty() ? std::string() : adapters.front().address;
}

std::string TEnvironment::GetHostName() {
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return buffer;
}

std::string TEnvironment::GetMachineName() {
    std::string name = GetHostName();
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    if (name.size() > 15) name.resize(15);
    return name;
}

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

std::string TEnvironment::GetUserName() {
    const uid_t uid = ::geteuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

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
    return n ? n : 1;
}

}  // namespace orvo
