// What every module package exports to the framework, and the macros that
// write those exports for a package.
//
// A package is a shared library (Plug_<code>.so, or the runtime package that
// registers itself too) exporting three functions with C linkage:
//
//   const orvo::core::TModuleClass* GetModuleClass();
//       The package's module class: a pointer to a TModuleClass that lives in
//       the package as long as it is loaded. The module manager creates the
//       package's module through it; never null once the package is loaded.
//   void InstallModule(orvo::core::IRegistry* reg);
//       Calls the module class's RegisterModule(reg): writes the package's
//       entry (see core/module.h) into `reg`.
//   void UnInstallModule(orvo::core::IRegistry* reg);
//       Calls the module class's UnRegisterModule(reg): deletes that entry.
//
// A package writes them with one line at file scope of one of its sources:
//
//   ORVO_USER_MODULE_PACKAGE()          // the usual registration unit
//   ORVO_MODULE_PACKAGE(MyModuleClass)  // a module class of its own
//
// Why macros and not shared inline code: the entry must name the package's
// own file, found from an address inside the package. Code shared through
// headers with external linkage is merged across packages by the dynamic
// linker (the first loaded definition wins), so one package would end up
// writing another's entry. Everything the macros define has internal
// linkage except the three exports. A package's own module class passed to
// ORVO_MODULE_PACKAGE must likewise live in an anonymous namespace, or the
// package must be built with hidden visibility (orvo_core_plugin() in
// core/CMakeLists.txt does that).
#pragma once

#include <filesystem>

#include "core/module.h"
#include "core/registry.h"

#define ORVO_PACKAGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace orvo::core {

using GetModuleClassFn = const TModuleClass* (*)();
using InstallModuleFn = void (*)(IRegistry*);
using UnInstallModuleFn = void (*)(IRegistry*);

inline constexpr char kGetModuleClassSymbol[] = "GetModuleClass";
inline constexpr char kInstallModuleSymbol[] = "InstallModule";
inline constexpr char kUnInstallModuleSymbol[] = "UnInstallModule";

// Absolute path of the shared object (as the loader opened it) holding
// `address`; empty when the address lies in no loaded object.
std::filesystem::path PackagePathOf(const void* address);

namespace {
// The package file this translation unit is linked into (internal linkage:
// every package has its own copy, anchored at its own address).
[[maybe_unused]] std::filesystem::path ThisPackagePath() {
    static const char anchor = 0;
    return PackagePathOf(&anchor);
}
}  // namespace

}  // namespace orvo::core

ORVO_PACKAGE_EXPORT const orvo::core::TModuleClass* GetModuleClass();
ORVO_PACKAGE_EXPORT void InstallModule(orvo::core::IRegistry* reg);
ORVO_PACKAGE_EXPORT void UnInstallModule(orvo::core::IRegistry* reg);

// The three exports for the module class `ModuleClass` (a TModule with a
// default constructor and, optionally, its own RegisterModule and
// UnRegisterModule).
#define ORVO_MODULE_PACKAGE(ModuleClass)                                              \
    namespace {                                                                       \
    ::orvo::core::TModule* OrvoPackageCreateModule() { return new ModuleClass(); }    \
    constexpr ::orvo::core::TModuleClass kOrvoPackageModuleClass{                     \
        ::orvo::core::kModuleAbiVersion, #ModuleClass, &OrvoPackageCreateModule,      \
        &ModuleClass::RegisterModule, &ModuleClass::UnRegisterModule};                \
    }                                                                                 \
    ORVO_PACKAGE_EXPORT const ::orvo::core::TModuleClass* GetModuleClass() {          \
        return &kOrvoPackageModuleClass;                                              \
    }                                                                                 \
    ORVO_PACKAGE_EXPORT void InstallModule(::orvo::core::IRegistry* reg) {            \
        kOrvoPackageModuleClass.registerModule(reg);                                  \
    }                                                                                 \
    ORVO_PACKAGE_EXPORT void UnInstallModule(::orvo::core::IRegistry* reg) {          \
        kOrvoPackageModuleClass.unRegisterModule(reg);                                \
    }

// The usual registration unit: a module class TUserModule whose Init, final
// and Notify are TModule's and whose class procedures write and delete this
// package's entry, plus the three exports.
#define ORVO_USER_MODULE_PACKAGE()                                                    \
    namespace {                                                                       \
    class TUserModule : public ::orvo::core::TModule {                                \
    public:                                                                           \
        static void RegisterModule(::orvo::core::IRegistry* reg) {                    \
            ::orvo::core::WriteModuleEntry(reg, ::orvo::core::ThisPackagePath());     \
        }                                                                             \
        static void UnRegisterModule(::orvo::core::IRegistry* reg) {                  \
            ::orvo::core::DeleteModuleEntry(reg, ::orvo::core::ThisPackagePath());    \
        }                                                                             \
    };                                                                                \
    }                                                                                 \
    ORVO_MODULE_PACKAGE(TUserModule)
