// Writes kept while the database is away: event rows, interval writes, the start-up
// clean-up and history rows wait here in order and are written once the connection
// is back, before anything newer. The queue is bounded; past the bound the oldest
// history rows make room, never the other kinds. Not locked: the owner serialises
// every call with its database lock.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

class CPendingWrites {
 public:
  enum Kind { kHistory, kEvent, kCleanUp };
  // Runs the write; false when it found the database away (the write is kept), true
  // when it is done, a refusal by the server included (the write logs that itself).
  using Write = std::function<bool()>;
  static constexpr size_t kDefaultBound = 10000;

  explicit CPendingWrites(size_t bound = kDefaultBound) : m_nBound(bound) {}
  // Writes still kept are lost with the queue; a watch line counts them.
  ~CPendingWrites();
  CPendingWrites(const CPendingWrites&) = delete;
  CPendingWrites& operator=(const CPendingWrites&) = delete;

  void SetBound(size_t bound) { m_nBound = bound; }
  size_t Size() const { return m_Writes.size(); }

  // Runs the kept writes and then `write`; whatever finds the database away is kept,
  // and so is `write` while older writes wait.
  void Run(Kind kind, Write write);
  // Writes what is kept, in order, until one finds the database still away. true
  // when nothing is left.
  bool Flush();

 private:
  struct Entry {
    Kind kind;
    Write write;
  };
  void Keep(Kind kind, Write write);

  std::deque<Entry> m_Writes;
  size_t m_nBound;
  bool m_bAway = false;   // an outage is going on
  size_t m_nDropped = 0;  // history rows dropped in this outage
  size_t m_nKept = 0;     // writes kept in this outage
};
