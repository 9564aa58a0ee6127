// The connection the book's shared routines work on when the caller passes
// none: the window thread's data module (ORVO_BaseDB).
#pragma once

#include "data/datamodule.h"

namespace orvo {

// The connection a routine works on: `db` when given, otherwise the window
// thread's shared data module, created and connected when missing.
TORVO_BaseDataModule& UseDataModule(TORVO_BaseDataModule* db);

}  // namespace orvo
