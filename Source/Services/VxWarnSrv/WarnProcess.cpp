#include "WarnProcess.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace warnsrv {

namespace {

// An operand as an integer: truncated toward zero (NaN is 0, the far ends saturate).
int64_t TruncateOperand(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18f) return INT64_MAX;
  if (value <= -9.2233720368547758e18f) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// The operand in the width of T, two's complement.
template <typename T>
T InWidth(float value) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(static_cast<U>(TruncateOperand(value)));
}

// The comparisons every numeric type has; nothing for the other operators.
template <typename T>
std::optional<bool> Compare(int mask, T x, T A, T B) {
  switch (mask) {
    case WARN_MASK_GREATER:
      return x > A;
    case WARN_MASK_GREATER_EQUAL:
      return x >= A;
    case WARN_MASK_LESS:
      return x < A;
    case WARN_MASK_LESS_EQUAL:
      return x <= A;
    case WARN_MASK_EQUAL:
      return x == A;
    case WARN_MASK_NOT_EQUAL:
      return x != A;
    case WARN_MASK_RANGE:
      return A <= x && x <= B;
    default:
      return std::nullopt;
  }
}

// T carries the value's width and signedness.
template <typename T>
bool TestInteger(int mask, T x, float a, float b) {
  using U = std::make_unsigned_t<T>;
  const T A = InWidth<T>(a);
  const T B = InWidth<T>(b);
  if (auto r = Compare(mask, x, A, B)) return *r;
  const U ux = static_cast<U>(x), uA = static_cast<U>(A), uB = static_cast<U>(B);
  switch (mask) {
    case WARN_MASK_AND:
      return static_cast<U>(ux & uA) == uB;
    case WARN_MASK_OR:
      return static_cast<U>(ux | uA) == uB;
    case WARN_MASK_XOR:
      return static_cast<U>(ux ^ uA) == uB;
    default:
      return true;
  }
}

// The masked operators mean nothing for a float: they hold, as unknown operators do.
bool TestFloat(int mask, float x, float A, float B) { return Compare(mask, x, A, B).value_or(true); }

}  // namespace

CWarnProcess::CWarnProcess(CMsgEngine* pEngine, int wd_id, int wd_continue)
    : m_pEngine(pEngine), m_nWarnID(wd_id), m_nContinue(wd_continue) {}

void CWarnProcess::AddCond(int p_id, int wc_mask, float wc_value1, float wc_value2, int p_cmdup) {
  m_hConds.push_back({p_id, wc_mask, wc_value1, wc_value2, p_cmdup});
}

void CWarnProcess::SetCondValue(int p_id, float value) {
  for (tagWarnCond& cond : m_hConds) {
    if (cond.p_id == p_id) {
      cond.wc_value1 = value;
      cond.wc_value2 = 0;
      return;
    }
  }
}

bool CWarnProcess::TestValue(const tagWarnCond& cond, const CVxkData& value) {
  const int m = cond.wc_mask;
  const float a = cond.wc_value1, b = cond.wc_value2;
  switch (value.GetType()) {
    case RD_char:
      return TestInteger<int8_t>(m, static_cast<int8_t>(value.Get_char()), a, b);
    case RD_BYTE:
      return TestInteger<uint8_t>(m, value.Get_BYTE(), a, b);
    case RD_short:
      return TestInteger<int16_t>(m, value.Get_short(), a, b);
    case RD_WORD:
      return TestInteger<uint16_t>(m, value.Get_WORD(), a, b);
    case RD_int:
      return TestInteger<int32_t>(m, value.Get_int(), a, b);
    case RD_UINT:
      return TestInteger<uint32_t>(m, value.Get_UINT(), a, b);
    case RD_long:
      return TestInteger<int32_t>(m, static_cast<int32_t>(value.Get_long()), a, b);
    case RD_DWORD:
      return TestInteger<uint32_t>(m, value.Get_DWORD(), a, b);
    case RD_float:
      return TestFloat(m, value.Get_float(), a, b);
    default:
      return true;  // doubles, texts and buffers are not compared
  }
}

namespace {

// The validity word and bit of a kind-6 code; false for code 0, which has none.
bool ValidityBit(UINT code, UINT& word, UINT& bit) {
  if (code == 0) return false;
  if (code < 0x8000) {
    word = 0x7301 + (code - 1) / 32;
    bit = (code - 1) % 32;
  } else {
    word = 0x7701 + (code - 0x8000) / 32;
    bit = (code - 0x8000) % 32;
  }
  return true;
}

bool BitSet(const CVxkData& word, UINT bit) { return (static_cast<UINT>(word.Get_int()) >> bit) & 1u; }

// The item with `id`, found through the slot's memory.
const CVxkData* Find(const CVxkDataGroup& group, UINT id, const CVxkData*& found, int& missAt) {
  if (found) return found;
  if (missAt == group.GetSize()) return nullptr;
  int index = group.GetIndex(id);
  if (index < 0) {
    missAt = group.GetSize();
    return nullptr;
  }
  return found = &group.GetAt(index);
}

}  // namespace

bool CWarnProcess::IsValid(const CVxkDataGroup& group, int nDevice, UINT code) {
  UINT word, bit;
  if (!ValidityBit(code, word, bit)) return true;
  int index = group.GetIndex(VxMakeDataID(UINT(nDevice), DATA_KIND_MEASURE, word));
  return index < 0 || BitSet(group.GetAt(index), bit);
}

int CWarnProcess::Evaluate(const CVxkDataGroup& group, int nDevice) const {
  std::vector<tagCondSlot> slots;
  return Evaluate(group, nDevice, slots);
}

int CWarnProcess::Evaluate(const CVxkDataGroup& group, int nDevice, std::vector<tagCondSlot>& slots) const {
  if (slots.size() != m_hConds.size()) slots.assign(m_hConds.size(), tagCondSlot{});
  for (size_t i = 0; i < m_hConds.size(); ++i) {
    const tagWarnCond& cond = m_hConds[i];
    tagCondSlot& slot = slots[i];
    const UINT kind = UINT(cond.p_cmdup) & 0xFu;
    const UINT code = UINT(cond.p_id) & 0xFFFFu;
    const CVxkData* value = Find(group, VxMakeDataID(UINT(nDevice), kind, code), slot.pValue, slot.nValueMissAt);
    if (!value) return 0;
    UINT word, bit;
    if (kind == DATA_KIND_MEASURE && ValidityBit(code, word, bit)) {
      const CVxkData* w =
          Find(group, VxMakeDataID(UINT(nDevice), DATA_KIND_MEASURE, word), slot.pWord, slot.nWordMissAt);
      if (w && !BitSet(*w, bit)) return 0;
    }
    if (!TestValue(cond, *value)) return 0;
  }
  return 1;
}

}  // namespace warnsrv
