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
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvo {

struct NetworkAdapter {
    std::string name;     // interface name, e.g. "eth0"
    std::string address;  // hardware address text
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
};

}  // namespace orvo
