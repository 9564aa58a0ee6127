// Turns at the book's write lock among the connections of one process.
//
// The cost thread's catching up (stored totals rebuilt, periodic rules
// generated) is work a reader of the window would otherwise wait behind,
// and work that reader can do itself for what it reads. So the connection
// doing it gives way (GivingWay): when another connection of the process
// waits for the write lock, the busy wait interrupts the giving-way
// connection's statement (its transaction is rolled back, what it rebuilt
// stays marked) and the lock comes free at once; and while the book is
// wanted (BookWanted) the giving-way work starts no new step and does not
// wait for the lock itself.
//
// A reader bringing stored figures up to date (ReaderTurn) also waits out
// a write lock held by another process, up to kReaderPatience, instead of
// failing after the busy timeout: another program's save or upgrade keeps
// the book for as long as it takes, and a report answers after it rather
// than with a failure.
#pragma once

#include <chrono>

struct sqlite3;

namespace orvo {

class TORVO_BaseDataModule;

// How long a reader bringing stored figures up to date waits for the write
// lock another process holds.
inline constexpr std::chrono::minutes kReaderPatience{10};

// Whether a connection of this process that does not give way is waiting for
// the write lock, or a reader of this process is bringing stored figures up
// to date: work that gives way begins nothing new meanwhile.
bool BookWanted();

// While alive, the connection gives way (see above). For one thread's
// connection at a time; the connection must outlive it.
class GivingWay {
public:
    explicit GivingWay(TORVO_BaseDataModule& db);
    ~GivingWay();
    GivingWay(const GivingWay&) = delete;
    GivingWay& operator=(const GivingWay&) = delete;

private:
    TORVO_BaseDataModule& db_;
    bool was_;
};

// While alive, on a connection that does not give way: the book is wanted
// (BookWanted), and the connection waits for the write lock up to
// kReaderPatience. Turns nest. On a connection that gives way (the cost
// thread's own catching up calls the same refreshes) it does nothing.
//
// The outermost turn begun outside a transaction also leaves the
// connection's commits unwritten through to the disk until it ends
// (synchronous=NORMAL, as the background connection's): what a reader
// commits in its turn is stored figures rebuilt from the documents with
// the marks they took, which a power cut takes back together, so that the
// marks come back and the figures are rebuilt again; the next commit that
// is written through (a save's) writes these with it. The connection's
// setting is put back when the turn ends.
class ReaderTurn {
public:
    explicit ReaderTurn(TORVO_BaseDataModule& db);
    ~ReaderTurn();
    ReaderTurn(const ReaderTurn&) = delete;
    ReaderTurn& operator=(const ReaderTurn&) = delete;

private:
    TORVO_BaseDataModule* db_;
    // The connection's synchronous setting before the turn lowered it;
    // 0 when it did not.
    int synchronousBefore_ = 0;
};

// The connection that brings derived figures up to date in the
// background (the cost thread's): while one is open in the process, it
// alone copies the write-ahead log back into the book (a checkpoint, once
// the log holds kCheckpointFrames pages), so that a save or a report of
// the window never pays for the pages the background work wrote (unless
// the log grows ten times past that before the background commits); and its
// commits are not each written through to the disk (synchronous=NORMAL):
// what it writes is derived from the documents and the marks it clears, a
// commit lost to a power cut comes back as the marks it took, and the
// window's next commit writes the log through, this connection's pages
// with it. For one connection at a time; set before or after it opens.
void SetBackgroundWriter(TORVO_BaseDataModule& db);
// A checkpoint on the background connection when the log has grown past
// kCheckpointFrames pages since the last one (the window's commits alone,
// or the background's own while it holds its checkpoints, leave it to
// grow): for its idle moments.
void CheckpointIfDue(TORVO_BaseDataModule& db);
inline constexpr int kCheckpointFrames = 1000;
// The log's length at which the window's commit copies it back itself while
// the background connection is open (that one has not committed for a
// while). Well above what one report's regeneration of the periodic rules
// writes (ten thousand pages and more on a large book), so that the report
// does not pay for copying those pages back: the background does.
inline constexpr int kWindowCheckpointFrames = 50 * kCheckpointFrames;

// While alive, the background connection's commits leave the log to grow
// (up to kWindowCheckpointFrames pages) instead of copying it back each
// time it passes kCheckpointFrames: a stretch of work that commits step by
// step (the cost thread's run and catching up after a save) is not held up
// by copying back what each step wrote, and the pages it writes twice are
// copied back once. The idle moment after it calls CheckpointIfDue. For
// one thread's connection at a time; the connection must outlive it.
class HoldingCheckpoints {
public:
    explicit HoldingCheckpoints(TORVO_BaseDataModule& db);
    ~HoldingCheckpoints();
    HoldingCheckpoints(const HoldingCheckpoints&) = delete;
    HoldingCheckpoints& operator=(const HoldingCheckpoints&) = delete;

private:
    TORVO_BaseDataModule& db_;
    bool was_;
};

// A connection's own part of the turns, kept by the data module.
struct ConnectionTurns {
    bool background = false;
    bool givesWay = false;
    // Its commits leave the log to grow (HoldingCheckpoints).
    bool holdsCheckpoints = false;
    // Set when the connection gave way: a statement interrupted, or the
    // write lock not waited for. Cleared by TakeGaveWay.
    bool gaveWay = false;
    // Open reader turns on this connection.
    int patient = 0;
    std::chrono::steady_clock::time_point busySince{};
};

namespace turns {

// The data module's hooks. The busy wait of every connection (installed on
// open): SQLite's busy timeout, but for a reader's patience, and a
// giving-way connection does not wait while the book is wanted; a
// connection that does not give way interrupts those that do while it
// waits.
// And the commit hook that checkpoints the log (see SetBackgroundWriter).
void InstallBusyWait(sqlite3* db, TORVO_BaseDataModule* module);
// A connection about to close stops giving way (nothing may interrupt it
// any more).
void Forget(TORVO_BaseDataModule* module);

// While alive: a connection that does not give way is about to take the
// write lock (the data module's outermost BeginTrans), so the book is
// wanted.
class Wanting {
public:
    explicit Wanting(bool active);
    ~Wanting();
    Wanting(const Wanting&) = delete;
    Wanting& operator=(const Wanting&) = delete;

private:
    bool active_;
};

}  // namespace turns

}  // namespace orvo
