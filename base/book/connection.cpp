/*
 * Picks the caller's connection as it is, or else creates the shared one if missing and opens it
 * if disconnected.
 */
#include "base/book/connection.h"

#include <memory>

#include "base/module/orvo_global.h"

namespace orvo {

TORVO_BaseDataModule& UseDataModule(TORVO_BaseDataModule* db) {
    if (db) return *db;
    if (!ORVO_BaseDB) ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
    if (!ORVO_BaseDB->Connected()) ORVO_BaseDB->Open();
    return *ORVO_BaseDB;
}

}  // namespace orvo
