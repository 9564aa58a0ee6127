// A package for the tests made of nothing but the usual registration unit.
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()
