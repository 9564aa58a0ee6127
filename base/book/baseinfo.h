// The base-data cache: for each kind of base data, the decrypted lists the
// pages fill their selection boxes from, and a dictionary from code to
// decrypted name that modules fill the name columns of their replies from.
//
// One instance lives in the process (the global BaseInfoGet), created after
// the login. A base-data module that saved a change sets the entity's change
// flag (bSpChange = true, ...), noting the rows it changed where it knows
// them (NoteRowsChanged); the next request for any of that entity's lists or
// dictionaries clears the flag and drops everything cached for the entity.
// Warehouses, products, suppliers, employees, invoicing units, departments
// and customers keep their rows decrypted: after a noted change only the
// noted rows are read again, after any other change every row once; each
// list and the dictionary is then built from the kept rows when it is next
// asked for, at most once per change. The other entities read what is asked
// for from their own statements. A list whose cached text is "{}" (not
// loaded, or nothing found) and an empty dictionary are read again from the
// database on every request.
//
// Threads: the window thread and the cost thread both read the cache. A
// rebuild is built aside and swapped in whole, so a dictionary a caller holds
// (a shared snapshot) never changes under it; rebuilds of one entity run one
// at a time, and a reader arriving while one runs waits for its result. A
// rebuild runs its SQL on the connection the caller passes; without one, the
// window thread's connection is used, and only from the thread that created
// the cache (another thread without a connection gets the current contents,
// even when they are due for a rebuild).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/module/dbaccess.h"
#include "common/dataset.h"

namespace orvo {

class TORVO_BaseDataModule;

// Code -> decrypted display name; keys compare exactly.
using NameDic = std::map<std::string, std::string>;
using NameDicPtr = std::shared_ptr<const NameDic>;

// Arranges customer rows (dm, bh, newbh, mc, jp, jc, parent, isLeaf) along
// the customer tree into the rows the customer lists show: every top-level
// row (parent "0"); a top-level category (isLeaf a non-zero number) followed
// by its direct children, their mc prefixed with "&nbsp;&nbsp;"; with
// headerRows, a category is preceded by a header row whose dm is "_" + its
// code and whose mc is its plain name, and its own mc is indented too. Rows
// below the second level are left out. The result keeps dm, bh, newbh, mc,
// jp, jc (parent and isLeaf empty), ordered by bh, a header before its
// category.
DataSet ArrangeKhLevelList(const DataSet& rows, bool headerRows);

// Full account names from rows of kmdm, bh, kmmc, parent, level: a level-1
// account by its own name, a deeper one by the names of its ancestors from
// level 1 down to itself joined by "-"; level-0 accounts are left out. A
// chain that reaches a parent no row has ends there.
NameDic BuildKjkmLevelNames(const DataSet& rows);

class TBaseInfoGet : public TORVO_DbAccess_Custom {
public:
    TBaseInfoGet();
    ~TBaseInfoGet() override;

    // Change flags, set by the base-data modules after a saved change.
    std::atomic<bool> bCkChange{false};
    std::atomic<bool> bSpChange{false};
    std::atomic<bool> bGysChange{false};
    std::atomic<bool> bZyChange{false};
    std::atomic<bool> bKpdwChange{false};
    std::atomic<bool> bBmChange{false};
    std::atomic<bool> bKhChange{false};
    std::atomic<bool> bKjkmChange{false};
    std::atomic<bool> bCzyChange{false};

    // ---- lists: reply texts ----
    // Rows found: {"Records": rows (texts, decrypted), "ReturnCode": 0,
    // "MSG": "取得成功！"}; none: "Records" "{}", 0, "没有信息返回";
    // decryption failed: 1, "解密数据失败！"; any other failure: 1,
    // "获取下拉列表项失败". Active rows only, in the order of their statement
    // (customers arranged by bh, the others by id).
    std::string GetCkInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetSpInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetGysInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetZyInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetKpdwInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetBmInfoList(TORVO_BaseDataModule* db = nullptr);  // every department
    std::string GetKhInfoList(TORVO_BaseDataModule* db = nullptr);  // arranged, no header rows
    std::string GetKhInfoListLevels(TORVO_BaseDataModule* db = nullptr);  // every customer, header rows
    std::string GetKjkmInfoList(TORVO_BaseDataModule* db = nullptr);  // money accounts
    // The same over every row, inactive ones included.
    std::string GetAllCkInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetAllSpInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetAllGysInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetAllZyInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetAllKpdwInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetAllKhInfoList(TORVO_BaseDataModule* db = nullptr);
    std::string GetAllKjkmInfoList(TORVO_BaseDataModule* db = nullptr);

    // ---- dictionaries: snapshots, never null ----
    // Every row of the table, inactive ones included. Empty when the names
    // cannot be read or decrypted.
    NameDicPtr GetCkInfoDic(TORVO_BaseDataModule* db = nullptr);
    NameDicPtr GetSpInfoDic(TORVO_BaseDataModule* db = nullptr);
    NameDicPtr GetGysInfoDic(TORVO_BaseDataModule* db = nullptr);
    NameDicPtr GetZyInfoDic(TORVO_BaseDataModule* db = nullptr);
    NameDicPtr GetKpdwInfoDic(TORVO_BaseDataModule* db = nullptr);
    NameDicPtr GetBmInfoDic(TORVO_BaseDataModule* db = nullptr);
    NameDicPtr GetKhInfoDic(TORVO_BaseDataModule* db = nullptr);
    // Money accounts: the cash account 1001 and the leaf accounts below 1002.
    NameDicPtr GetKjkmInfoDic(TORVO_BaseDataModule* db = nullptr);
    // Every account below level 0 by its full name.
    NameDicPtr GetKjkmLevelsInfoDic(TORVO_BaseDataModule* db = nullptr);
    NameDicPtr GetCzyInfoDic(TORVO_BaseDataModule* db = nullptr);

    // Number of rebuilds run so far (each statement read counts one); lets
    // a caller see whether a request touched the database.
    std::uint64_t LoadCount() const { return loads_.load(); }

    // ---- changes ----
    // A save tells the cache which rows of an entity it added, changed or
    // deleted (by their codes) and sets the entity's flag: the next request
    // reads only those rows again where the entity keeps its rows (the
    // customer tree also the parents of those rows), and builds each list
    // and the dictionary from the kept rows. NoteAllChanged (or a flag set
    // without a note) means any row may have changed: every row is read
    // again. Any thread may call them.
    void NoteRowsChanged(std::atomic<bool> TBaseInfoGet::*flag, const std::vector<std::string>& codes);
    void NoteAllChanged(std::atomic<bool> TBaseInfoGet::*flag);

    struct Entity;  // one kind of base data: its statements and cached state

private:
    Entity* entityOf(std::atomic<bool> TBaseInfoGet::*flag);
    enum class Item { Active, All, Levels };
    std::string listGetter(Entity& e, Item item, TORVO_BaseDataModule* db);
    NameDicPtr dicGetter(Entity& e, bool fullNames, TORVO_BaseDataModule* db);
    TORVO_BaseDataModule* connectionFor(TORVO_BaseDataModule* db) const;

    std::unique_ptr<Entity> ck_, sp_, gys_, zy_, kpdw_, bm_, kh_, kjkm_, czy_;
    std::thread::id owner_;
    std::atomic<std::uint64_t> loads_{0};
};

// The global cache, created when missing. Window thread only (the login
// creates it; modules that find it missing create it the same way).
TBaseInfoGet& EnsureBaseInfoGet();

}  // namespace orvo
