/*
 * Matches recorded requests against fault rules under one mutex. Every rule that picks a request
 * counts the pick, and the first rule whose window holds its count supplies the reply; Picked
 * reports those counts by rule name.
 */
#include "fakeservice/fault_table.h"

namespace {

// Every criterion that is set must hold, and an empty one matches anything. textContains is
// searched in the decoded target and body joined together.
bool Picks(const FaultRule& rule, const RecordedRequest& request, const std::string& decoded) {
  return (rule.method.empty() || rule.method == request.method) &&
         (rule.path.empty() || rule.path == request.Path()) &&
         (rule.queryContains.empty() ||
          request.Query().find(rule.queryContains) != std::string::npos) &&
         (rule.textContains.empty() || decoded.find(rule.textContains) != std::string::npos);
}

}  // namespace

void FaultTable::Add(FaultRule rule) {
  std::lock_guard lock(m_mutex);
  m_entries.push_back({std::move(rule), 0});
}

void FaultTable::Clear() {
  std::lock_guard lock(m_mutex);
  m_entries.clear();
}

std::optional<FaultMatch> FaultTable::Match(const RecordedRequest& request) {
  // The decoding happens before taking the lock, so the lock is held only while rules are compared
  // and counted.
  const std::string decoded =
      PercentDecode(request.target, true) + "\n" + PercentDecode(request.body, true);
  std::lock_guard lock(m_mutex);
  std::optional<FaultMatch> match;
  for (Entry& entry : m_entries) {
    if (!Picks(entry.rule, request, decoded)) {
      continue;
    }
    // Rules after the one that matched are still counted, so Picked reflects every pick and not
    // only the answered ones.
    const int pick = ++entry.picked;
    // From 2 with times 2 gives picks 2 and 3. From 3 with every 3 and no end gives picks 3, 6, 9
    // and so on.
    const bool inWindow =
        pick >= entry.rule.fromOccurrence &&
        (entry.rule.times < 0 || pick < entry.rule.fromOccurrence + entry.rule.times) &&
        (entry.rule.every <= 1 || (pick - entry.rule.fromOccurrence) % entry.rule.every == 0);
    if (inWindow && !match) {
      match = FaultMatch{entry.rule.reply, entry.rule.applyFirst, entry.rule.lateMs};
    }
  }
  return match;
}

// The first rule with that name is the one reported.
int FaultTable::Picked(const std::string& name) const {
  std::lock_guard lock(m_mutex);
  for (const Entry& entry : m_entries) {
    if (entry.rule.name == name) {
      return entry.picked;
    }
  }
  return -1;
}
