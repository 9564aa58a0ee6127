// The last prices per document type, product and trading partner (t01a31):
// the unit price, the invoicing unit and the invoice price last used, kept
// so that a new document line can start from them.
#pragma once

#include <string>

namespace orvo {

class TORVO_BaseDataModule;

// Records the last unit price (a1), invoicing unit and invoice price (a2)
// of a document type, product and trading partner in t01a31; an empty value
// leaves the stored one. Runs inside the caller's transaction. False for an
// empty key, a price that is no number or a failed statement.
bool UpdateSpdjAndKpdjInfo(const std::string& djtypebh, const std::string& spdm, const std::string& wldwdm,
                           const std::string& a1, const std::string& kpdwdm, const std::string& a2,
                           TORVO_BaseDataModule* db = nullptr);

// The reply of the last prices: {"Records": [{id, djtypebh, spdm, wldwdm,
// a1, kpdwdm, a2}], 0, "取得成功！"}, kpdwdm emptied when that invoicing
// unit is not active (id is ""); no row: "Records" "{}", 0, "没有信息返回";
// an empty key: "Records" "{}", 1, "没有信息返回".
std::string GetTheLastSpdjAndKpdjInfo(const std::string& djtypebh, const std::string& spdm,
                                      const std::string& wldwdm, TORVO_BaseDataModule* db = nullptr);

}  // namespace orvo
