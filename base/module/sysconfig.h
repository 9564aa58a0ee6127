// System settings of group "0" of the settings table.
#pragma once

#include <map>
#include <string>

namespace orvo {

class TORVO_BaseDataModule;

class TSysConfig {
public:
    // Loaded from the window's connection (ORVO_BaseDB).
    TSysConfig();
    // Loaded from `db`: for a thread that must not read the window's copy.
    explicit TSysConfig(TORVO_BaseDataModule& db);
    void RefreshSysConfig();

    std::string IsShowTip() const { return get("isshowtip", "false"); }
    std::string MoneyFormatStr() const { return get("money", "2"); }
    std::string NumberFormatStr() const { return get("number", "0"); }
    std::string PageCount() const { return get("pagecount", "20"); }
    std::string PercentFormatStr() const { return get("percent", "2"); }

private:
    void load(TORVO_BaseDataModule& db);
    std::string get(const std::string& key, const char* fallback) const;
    std::map<std::string, std::string> sysConfigDiction;
};

}  // namespace orvo
