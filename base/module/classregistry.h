// Process-wide class registry: page-callable classes are found by name.
//
// Packages register their classes when they load and unregister them when
// they unload; registrations are counted so that a class registered by two
// loads stays until the last one goes. Names match without regard to the
// letter case of ASCII letters. A class records its ancestry so that a
// caller asking for a module class can refuse a registered class of another
// kind (an invalid type cast).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii_case.h"

namespace orvo {

class TORVO_Module_Custom;
class TORVO_Business_Custom;

// Raised when a registered class is asked for as a kind it is not.
class EInvalidCast : public std::runtime_error {
public:
    explicit EInvalidCast(const std::string& what) : std::runtime_error(what) {}
};

struct ClassInfo {
    std::string name;
    // Ancestor class names, nearest first (not including the class itself).
    std::vector<std::string> ancestors;
    // Set for module classes and document-business classes respectively.
    std::function<std::unique_ptr<TORVO_Module_Custom>()> makeModule;
    std::function<std::unique_ptr<TORVO_Business_Custom>()> makeBusiness;

    bool descendsFrom(std::string_view className) const;
};

class ClassRegistry {
public:
    static ClassRegistry& instance();

    void registerClass(ClassInfo info);
    void unregisterClass(std::string_view name);
    // A copy of the registration, or nothing when no class has that name.
    std::optional<ClassInfo> find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    ClassRegistry() = default;
    struct Impl;
    Impl& impl() const;
};

// Registers a class for as long as the object lives (used by packages'
// static registration objects, so loading registers and unloading removes).
class ClassRegistration {
public:
    explicit ClassRegistration(ClassInfo info);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    std::string name_;
};

}  // namespace orvo
