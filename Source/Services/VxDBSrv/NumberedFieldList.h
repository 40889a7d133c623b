// Column and value lists of the numbered history rows (one row per battery or per
// power switch). A parameter named "BVol12" is column BVol of row 12.
#pragma once

#include <string>
#include <vector>

class CNumberedFieldList {
 public:
  static constexpr int kMaxRows = 100;

  CNumberedFieldList();

  // Appends ",`column`" and ",value" to row n of the name; a name whose number is not
  // 1 to 100 is dropped, since no such row is written, and so is one whose column is
  // not a plain identifier.
  void Add(const std::string& name, const std::string& value);
  // Non-digits of the name go, in order, to *column; its digits form the number
  // (0 without digits).
  static int SplitName(const std::string& name, std::string* column);
  // Entry `index` (row index + 1); empty for an index outside the lists.
  std::string GetFields(int index) const;
  std::string GetValues(int index) const;
  int GetMaxNumber() const { return m_nMaxNumber; }

 private:
  std::vector<std::string> m_Fields;
  std::vector<std::string> m_Values;
  int m_nMaxNumber = 0;
};
