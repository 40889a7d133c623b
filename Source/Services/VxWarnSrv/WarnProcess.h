// One alarm definition in memory: its conditions, each a test of one of the device's
// latest values, and their evaluation as a whole (every condition must hold).
#pragma once

#include <vector>

#include "VxData.h"

namespace warnsrv {

class CMsgEngine;

// Operator codes of wc_mask. Any code not listed holds always.
enum : int {
  WARN_MASK_GREATER = 1,
  WARN_MASK_GREATER_EQUAL = 2,
  WARN_MASK_LESS = 3,
  WARN_MASK_LESS_EQUAL = 4,
  WARN_MASK_EQUAL = 5,
  WARN_MASK_NOT_EQUAL = 6,
  WARN_MASK_AND = 7,     // (x AND A) == B
  WARN_MASK_OR = 8,      // (x OR A) == B
  WARN_MASK_XOR = 9,     // (x XOR A) == B
  WARN_MASK_RANGE = 13,  // A <= x <= B
};

struct tagWarnCond {
  int p_id;         // code of the value's data id
  int wc_mask;      // operator
  float wc_value1;  // A
  float wc_value2;  // B
  int p_cmdup;      // kind of the value's data id
};

// Where one condition's value and validity word sit in one device's value group, so
// that a device's evaluation looks each id up once. The group must only grow (its
// items stay where they are): an id missing at a size is missing until it grows.
struct tagCondSlot {
  const CVxkData* pValue = nullptr;
  const CVxkData* pWord = nullptr;
  int nValueMissAt = -1;  // group size at which the value was looked for in vain
  int nWordMissAt = -1;
};

class CWarnProcess {
 public:
  CWarnProcess(CMsgEngine* pEngine, int wd_id, int wd_continue);

  void AddCond(int p_id, int wc_mask, float wc_value1, float wc_value2, int p_cmdup);
  // 1 when every condition holds against the device's latest values, else 0.
  int Evaluate(const CVxkDataGroup& group, int nDevice) const;
  // The same, with the places of the values in this device's group kept in `slots`
  // (one per condition; resized when needed).
  int Evaluate(const CVxkDataGroup& group, int nDevice, std::vector<tagCondSlot>& slots) const;
  // The first condition on p_id gets A = value and B = 0; nothing without one.
  void SetCondValue(int p_id, float value);

  int GetWarnID() const { return m_nWarnID; }
  int GetContinue() const { return m_nContinue; }
  const std::vector<tagWarnCond>& GetConds() const { return m_hConds; }

  // One condition against one value of any type (validity not included).
  static bool TestValue(const tagWarnCond& cond, const CVxkData& value);
  // Whether the adapter marked a kind-6 value as valid: the value's bit in the
  // device's validity words; a value without its word counts as valid.
  static bool IsValid(const CVxkDataGroup& group, int nDevice, UINT code);

 private:
  CMsgEngine* m_pEngine;  // the owning engine; not used for evaluation
  int m_nWarnID;
  int m_nContinue;
  std::vector<tagWarnCond> m_hConds;
};

}  // namespace warnsrv
