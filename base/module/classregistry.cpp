/*
 * Keeps one counted entry per lower-cased class name behind a mutex. ClassRegistration objects add
 * to the count when built and take from it when destroyed, and lookups hand out copies.
 */
#include "base/module/classregistry.h"

#include <map>
#include <mutex>

namespace orvo {

// The scan does not follow ancestors' own entries, so the list must name the whole chain.
bool ClassInfo::descendsFrom(std::string_view className) const {
    if (SameText(name, className)) return true;
    for (const auto& a : ancestors)
        if (SameText(a, className)) return true;
    return false;
}

struct ClassRegistry::Impl {
    struct Entry {
        ClassInfo info;
        int count = 0;
    };
    mutable std::mutex mutex;
    std::map<std::string, Entry> byLowerName;
};

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

ClassRegistry::Impl& ClassRegistry::impl() const {
    // Built on first use, so static registration objects can register whatever their
    // initialization order.
    static Impl impl;
    return impl;
}

void ClassRegistry::registerClass(ClassInfo info) {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    auto key = LowerAscii(info.name);
    auto& entry = d.byLowerName[key];
    // The first registration's info stays; later ones under the name only raise the count, so two
    // loads need two unloads.
    if (entry.count == 0) entry.info = std::move(info);
    ++entry.count;
}

void ClassRegistry::unregisterClass(std::string_view name) {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    auto it = d.byLowerName.find(LowerAscii(name));
    if (it == d.byLowerName.end()) return;
    if (--it->second.count <= 0) d.byLowerName.erase(it);
}

std::optional<ClassInfo> ClassRegistry::find(std::string_view name) const {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    auto it = d.byLowerName.find(LowerAscii(name));
    if (it == d.byLowerName.end()) return std::nullopt;
    // Copied under the lock, so the caller's info outlives a later unregistering.
    return it->second.info;
}

std::vector<std::string> ClassRegistry::names() const {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    std::vector<std::string> out;
    for (const auto& [k, e] : d.byLowerName) out.push_back(e.info.name);
    return out;
}

// name_ is copied before the body moves info away.
ClassRegistration::ClassRegistration(ClassInfo info) : name_(info.name) {
    ClassRegistry::instance().registerClass(std::move(info));
}

ClassRegistration::~ClassRegistration() { ClassRegistry::instance().unregisterClass(name_); }

}  // namespace orvo
