// The records of the history record page and its dialogs, and the rules they share:
// the presence bits of a device's parameters and the text of a stored value.
#pragma once

#include <initializer_list>
#include <string>

#include "VxPlatform/SystemTime.h"

class QDate;

// One history type of the device: a t_devtype row.
struct tag_his_type {
  int dt_id = 0;
  std::string dt_historytable;
};

// One shown value column.
struct tag_his_field {
  int p_fieldtype = 0;
  std::string p_fieldname;
  std::string p_fielddesc;  // the caption
  int p_id = 0;
  int p_index = 0;
};

// One scale factor of the device type.
struct tag_his_adjust {
  int p_id = 0;
  int p_index = 0;
  float p_adjustk = 1.0f;
};

// One parameter chosen in the column filter.
struct tag_filter_field {
  std::string caption;
  std::string p_fieldname;
  int p_fieldtype = 0;
  int p_id = 0;
  int p_index = 0;
};

// One value column of the battery details.
struct tag_battery_field {
  int type = 0;  // 7 scaled number, 3 integer
  std::string column;
  std::string caption;
  float factor = 1.0f;
  int listColumn = 0;
};

namespace wtxrecord {

// The t_param rows of a history type that the page lists (or, `forFilter`, that the
// column filter offers): a signal-board entry's inputs (the page adds their two mask
// words), a battery monitor's bank values (1 to 73, the filter 1 to 8) and masks, or
// any other type's values but the signal board's.
std::string ParamCondition(int nDevTypeID, bool board, bool forFilter);

// The presence table: word w is the mask parameter 29441 + w.
inline constexpr int kPresenceWords = 2048;
inline constexpr int kFirstMaskId = 29441;
inline constexpr int kLastMaskId = kFirstMaskId + kPresenceWords - 1;  // 31488
inline constexpr int kBatteryType = 12;
inline constexpr int kPageRows = 25;

// The bit index of a parameter: p_id - 1 below 32768, p_id itself from there on.
int PresenceIndex(int p_id);
// Whether the table marks the parameter present; a bit outside the table is absent.
bool PresenceBit(const int* table, int p_id);
bool PresenceBitAt(const int* table, int bit);

// A stored value as the lists show it: field type 3 its integer ("%d", not scaled);
// parameter 3 of the battery type the three bytes of value x factor ("%02x/%02x/%02x");
// any other the value x factor ("%.2f"). `text` is the column's text as stored.
std::string FormatHistoryValue(const std::string& text, int p_fieldtype, int p_id, int historyType, float factor);

// A mask word as stored (a number up to 4294967295, in any numeric form).
int MaskWord(const std::string& text);

// "((a.h_datetime>='<start>') and (a.h_datetime<='<end> 23:59:59'))" with `column`
// in place of a.h_datetime; the dates are written from the values.
std::string DayRange(const std::string& column, const QDate& start, const QDate& end);
// "%04d-%02d-%02d", and the same with " 23:59:59".
std::string DayStart(const QDate& day);
std::string DayEnd(const QDate& day);
// "%04d-%02d-%02d %02d:%02d:%02d", the form the history writer stores.
std::string StoredTime(const SYSTEMTIME& st);

// `format` (a translation) with its %d conversions replaced by `values` in order;
// every other '%' stays (a translation is not a format).
std::string FillNumbers(const std::string& format, std::initializer_list<long long> values);

}  // namespace wtxrecord
