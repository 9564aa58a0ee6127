// Adapters and hardware addresses, checked against what the kernel shows
// under /sys/class/net, and the names of the machine and the user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "common/ascii_case.h"
#include "common/environment.h"

using namespace orvo;
namespace fs = std::filesystem;

namespace {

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
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) {
        const std::string name = entry.path().filename().string();
        if (readLine(entry.path() / "type") == "772") continue;  // loopback
        std::string address = readLine(entry.path() / "address");
        if (address.empty() || address.find_first_not_of("0:") == std::string::npos) continue;
        std::replace(address.begin(), address.end(), ':', '-');
        found[name] = UpperAscii(address);
    }
    return found;
}

TEST(EnvironmentTest, AdaptersAreTheKernelsInNameOrder) {
    const auto adapters = TEnvironment::GetAdapters();
    const auto kernel = kernelAdapters();
    std::map<std::string, std::string> ours;
    for (const auto& a : adapters) ours[a.name] = a.address;
    EXPECT_EQ(ours, kernel);
    EXPECT_TRUE(std::is_sorted(adapters.begin(), adapters.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    for (const auto& a : adapters) EXPECT_NE(a.name, "lo");
}

TEST(EnvironmentTest, FirstAdapterAddressIsStable) {
    const auto adapters = TEnvironment::GetAdapters();
    const auto mac = TEnvironment::GetMacAddress();
    if (adapters.empty()) {
        EXPECT_EQ(mac, "");
        GTEST_SKIP() << "no adapter with a hardware address";
    }
    EXPECT_EQ(mac, adapters.front().address);
    EXPECT_EQ(TEnvironment::GetMacAddress(), mac);
    if (mac.size() == 17) {
        EXPECT_TRUE(std::regex_match(mac, std::regex("([0-9A-F]{2}-){5}[0-9A-F]{2}"))) << mac;
    }
}

TEST(EnvironmentTest, HardwareAddressText) {
    const unsigned char ethernet[] = {0x00, 0x1a, 0x2B, 0xfe, 0x09, 0xa0};
    const unsigned char longer[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(TEnvironment::FormatHardwareAddress(ethernet, 6), "00-1A-2B-FE-09-A0");
    EXPECT_EQ(TEnvironment::FormatHardwareAddress(longer, 8), "DE-AD-BE-EF-00-01-02-03");
    EXPECT_EQ(TEnvironment::FormatHardwareAddress(ethernet, 1), "00");
    EXPECT_EQ(TEnvironment::FormatHardwareAddress(ethernet, 0), "");
}

TEST(EnvironmentTest, MachineHostAndUserNames) {
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(TEnvironment::GetHostName(), host);
    const std::string machine = TEnvironment::GetMachineName();
    EXPECT_LE(machine.size(), 15u);
    EXPECT_EQ(std::string(host).rfind(machine, 0), 0u) << "a prefix of the host name";
    EXPECT_EQ(machine.find('.'), std::string::npos);

    const std::string user = TEnvironment::GetUserName();
    EXPECT_FALSE(user.empty());
    if (::geteuid() == 0) {
        EXPECT_EQ(user, "root");
    }

    const std::string ip = TEnvironment::GetIPAddress();
    if (!ip.empty()) {
        EXPECT_TRUE(std::regex_match(ip, std::regex(R"(\d{1,3}(\.\d{1,3}){3})"))) << ip;
    }

    const std::string dir = TEnvironment::GetApplicationPath();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_GE(TEnvironment::GetProcessorCount(), 1u);
}

}  // namespace
