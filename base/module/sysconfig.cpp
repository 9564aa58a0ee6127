/*
 * Loads the settings rows of group 0 into a map that the getters read, each getter with its own
 * default for a missing key. Both constructors and RefreshSysConfig end in load().
 */
#include "base/module/sysconfig.h"

#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "common/log.h"
#include "data/datamodule.h"

namespace orvo {

TSysConfig::TSysConfig() { RefreshSysConfig(); }

TSysConfig::TSysConfig(TORVO_BaseDataModule& db) { load(db); }

void TSysConfig::RefreshSysConfig() {
    if (ORVO_BaseDB) load(*ORVO_BaseDB);
}

void TSysConfig::load(TORVO_BaseDataModule& db) {
    DataSet rows;
    // A result of zero or less leaves the settings loaded earlier in place, because the map is
    // cleared only after this check.
    if (db.ExeSQL(rows, "select a2,a3 from t01a11 WHERE a1='0' order by id") <= 0) return;
    sysConfigDiction.clear();
    for (rows.first(); !rows.eof(); rows.next()) {
        auto key = rows.field("a2").asString();
        if (sysConfigDiction.count(key)) {
            // A repeated key ends the load; what came before stays.
            TLog::Error("系统参数重复：" + key);
            return;
        }
        sysConfigDiction.emplace(std::move(key), rows.field("a3").asString());
    }
}

std::string TSysConfig::get(const std::string& key, const char* fallback) const {
    auto it = sysConfigDiction.find(key);
    return it == sysConfigDiction.end() ? std::string(fallback) : it->second;
}

}  // namespace orvo
