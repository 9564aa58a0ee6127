/*
 * Builds Chinese names for the base data from fixed word pools. Functions that take the generator
 * draw each part separately and keep no record of earlier results, so a name can come up twice.
 * Those that take an index, counted from 0, compute the name from it alone, so different indexes
 * give different names. The pools stay constant, and the caller's generator is the only state that
 * moves.
 */
#include "bench/bookgen/names.h"

#include <vector>

namespace orvo::bookgen::names {

namespace {

using Pool = std::vector<std::string>;

const Pool kDrugStems = {
    "阿莫西林", "头孢克肟", "头孢拉定", "布洛芬", "对乙酰氨基酚", "阿奇霉素", "罗红霉素", "红霉素", "氨溴索",
    "奥美拉唑", "兰索拉唑", "二甲双胍", "格列齐特", "硝苯地平", "氨氯地平", "阿司匹林", "维生素C", "维生素B",
    "复方甘草", "板蓝根", "感冒灵", "藿香正气", "六味地黄", "银翘解毒", "蒙脱石", "左氧氟沙星", "诺氟沙星",
    "氯雷他定", "西替利嗪", "甲硝唑", "蒲地蓝", "连花清瘟", "健胃消食", "双黄连", "葡萄糖酸钙", "牛黄解毒",
    "黄连上清", "清热解毒", "小儿感冒", "止咳", "川贝枇杷", "复方丹参", "速效救心", "银杏叶", "谷维素",
    "多潘立酮", "铝碳酸镁", "乳酸菌素", "开塞露", "红霉素眼", "氯霉素", "利巴韦林", "阿昔洛韦", "布地奈德",
    "丙酸氟替卡松", "盐酸小檗碱", "甘草酸二铵", "肠炎宁", "三七伤", "云南白药"};
const Pool kDrugForms = {"片", "胶囊", "颗粒", "口服液", "软膏", "注射液", "缓释片", "分散片", "滴眼液", "糖浆",
                         "丸", "喷雾剂"};
const Pool kStrengths = {"0.25g×24粒", "0.1g×12片", "0.5g×20片", "10mg×30片", "5mg×28片", "10ml×6支",
                         "100ml", "10g×10袋", "20g", "6g×9袋", "0.3g×36粒", "2mg×100片"};
const Pool kMakers = {"华北制药", "修正药业", "同仁堂", "白云山", "哈药集团", "太极集团", "仁和药业", "三九医药",
                      "江中药业", "石药集团", "扬子江药业", "齐鲁制药", "恒瑞医药", "康恩贝", "999药业"};

const Pool kRegions = {"华东", "华北", "华南", "西南", "东北", "上海", "北京", "广州", "重庆", "湖北", "浙江",
                       "江苏", "山东", "四川", "河南", "湖南", "安徽", "福建", "天津", "陕西"};
const Pool kCores = {"康", "泰", "瑞", "丰", "源", "通", "盛", "信", "达", "和", "健", "宁", "安", "华", "德",
                     "福", "润", "兴", "益", "民", "仁", "济", "恒", "百"};
const Pool kSupplierSuffixes = {"医药有限公司", "药业有限公司", "医药股份有限公司", "药品经营有限公司",
                                "医药贸易有限公司"};
const Pool kCustomerSuffixes = {"大药房", "药店", "诊所", "卫生院", "医院", "医药连锁", "药房"};
const Pool kGroupSuffixes = {"片区", "连锁", "医院", "诊所", "药店"};

const Pool kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴", "徐", "孙", "马", "朱",
                        "胡", "郭", "何", "林", "高", "罗"};
const Pool kGiven = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛",
                     "明", "超", "秀", "霞", "平", "刚", "华", "红", "建"};

const Pool kWarehouses = {"总仓", "一号库", "二号库", "冷藏库", "门店库", "退货库", "中转库", "赠品库"};
const Pool kBanks = {"工商银行", "建设银行", "农业银行", "中国银行", "交通银行", "招商银行"};

// The repeated empty strings act as weights: six of the fourteen entries, so an even pick leaves
// about 43% of remarks blank.
const Pool kRemarks = {"", "", "", "", "", "", "月初补货", "急单", "含运费", "季度备货", "按合同价",
                       "补发上批缺货", "供应商送货", "业务员代收"};

}  // namespace

DrugName Drug(Rng& rng) {
    // Drawn once and reused, so the full name starts with the short name.
    const std::string& stem = rng.pick(kDrugStems);
    return DrugName{stem + rng.pick(kDrugForms), stem, rng.pick(kStrengths), rng.pick(kMakers)};
}

Named Supplier(Rng& rng) {
    // 20 regions and 24 x 24 characters give 11,520 cores; the same character may be drawn twice.
    const std::string core = rng.pick(kRegions) + rng.pick(kCores) + rng.pick(kCores);
    return Named{core + rng.pick(kSupplierSuffixes), core};
}

Named CustomerGroup(int index) {
    // Regions first, then regions with a second word: every group its own name.
    const auto i = static_cast<std::size_t>(index);
    const std::string& region = kRegions[i % kRegions.size()];
    const std::string& suffix = kGroupSuffixes[(i / kRegions.size()) % kGroupSuffixes.size()];
    std::string name = region + suffix;
    // A round is 20 x 5 = 100 names. Index 125 takes region 5 (上海), suffix 6 % 5 = 1 (连锁) and
    // round 1, giving 上海连锁2.
    const std::size_t round = i / (kRegions.size() * kGroupSuffixes.size());
    if (round > 0) name += std::to_string(round + 1);
    return Named{name, region};
}

Named Customer(Rng& rng) {
    const std::string core = rng.pick(kRegions) + rng.pick(kCores) + rng.pick(kCores);
    return Named{core + rng.pick(kCustomerSuffixes), core};
}

std::string Employee(Rng& rng) {
    std::string name = rng.pick(kSurnames) + rng.pick(kGiven);
    // About six in ten names get a second given character, possibly the same one again.
    if (rng.chance(0.6)) name += rng.pick(kGiven);
    return name;
}

std::string Warehouse(int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    // Past the eight pool names the number continues the count: index 8 gives 分库9.
    return i < kWarehouses.size() ? kWarehouses[i] : "分库" + std::to_string(i + 1);
}

Named InvoicingUnit(Rng& rng) {
    const std::string core = rng.pick(kRegions) + rng.pick(kCores) + rng.pick(kCores);
    // The suffix is also in the supplier pool, so a unit and a supplier can share a name.
    return Named{core + "医药有限公司", core};
}

std::string Bank(int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    // Index 6, the first past the pool, gives 银行7.
    return i < kBanks.size() ? kBanks[i] : "银行" + std::to_string(i + 1);
}

// The reference stays valid until the program ends.
const std::vector<std::string>& Remarks() { return kRemarks; }

}  // namespace orvo::bookgen::names
