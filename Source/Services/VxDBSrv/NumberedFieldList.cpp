#include "NumberedFieldList.h"

#include "VxDB.h"

CNumberedFieldList::CNumberedFieldList() : m_Fields(kMaxRows), m_Values(kMaxRows) {}

int CNumberedFieldList::SplitName(const std::string& name, std::string* column) {
  long number = 0;
  bool digits = false;
  for (char c : name) {
    if (c >= '0' && c <= '9') {
      digits = true;
      // Anything past the largest row is out of range anyway; stop growing there.
      if (number <= kMaxRows) number = number * 10 + (c - '0');
    } else if (column) {
      *column += c;
    }
  }
  if (!digits) return 0;
  return number > kMaxRows ? kMaxRows + 1 : static_cast<int>(number);
}

void CNumberedFieldList::Add(const std::string& name, const std::string& value) {
  std::string column;
  int n = SplitName(name, &column);
  if (n < 1 || n > kMaxRows) return;
  auto quoted = CVxDB::QuoteIdentifier(column);
  if (!quoted) return;
  m_Fields[n - 1] += "," + *quoted;
  m_Values[n - 1] += "," + value;
  if (n > m_nMaxNumber) m_nMaxNumber = n;
}

std::string CNumberedFieldList::GetFields(int index) const {
  return index >= 0 && index < kMaxRows ? m_Fields[index] : std::string();
}

std::string CNumberedFieldList::GetValues(int index) const {
  return index >= 0 && index < kMaxRows ? m_Values[index] : std::string();
}
