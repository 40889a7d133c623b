// Typed values and value groups: every value that moves between the programs of the
// suite is a CVxkData (a typed value with a 32-bit data id), every message a
// CVxkDataGroup. Both have an archive form (message engines) and a flat form (record
// store); the two forms are formats and are written byte for byte.
//
// Windows widths are kept: `long` and `unsigned long` values are 32 bits (RD_long,
// RD_DWORD) even though the C types are 64 bits here. A uint32_t is an `unsigned int`
// and becomes RD_UINT; where the suite means a DWORD, use Set_DWORD or
// CVxkDataGroup::Add_DWORD.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>  // callers have long had it from here
#include <vector>

#include "VxPlatform/Archive.h"
#include "VxPlatform/WinTypes.h"

// Type codes. 10 to 15 are not used; any code outside the list is invalid.
enum : BYTE {
  RD_char = 1,
  RD_BYTE = 2,
  RD_short = 3,
  RD_WORD = 4,
  RD_int = 5,
  RD_UINT = 6,
  RD_long = 7,
  RD_DWORD = 8,
  RD_float = 9,
  RD_double = 16,
  RD_string = 17,
  RD_Buffer = 18,
  RD_UNKNOWN = 19,
};

// Data id: bits 31..20 device (or area) number, 19..16 kind, 15..0 code.
enum : UINT {
  DATA_KIND_COMMAND = 0x4,  // control command to an adapter
  DATA_KIND_RATING = 0x5,   // adapter reply: ratings
  DATA_KIND_MEASURE = 0x6,  // adapter reply: measurements and status
  DATA_KIND_SYSTEM = 0xF,   // commands, settings and states between the programs
};
constexpr UINT VxMakeDataID(UINT device, UINT kind, UINT code) {
  return ((device & 0xFFFu) << 20) | ((kind & 0xFu) << 16) | (code & 0xFFFFu);
}
constexpr UINT VxDataDevice(UINT id) { return id >> 20; }
constexpr UINT VxDataKind(UINT id) { return (id >> 16) & 0xFu; }
constexpr UINT VxDataCode(UINT id) { return id & 0xFFFFu; }
// "ID=[ddd-k-cccc(nnnnn)]": device, kind and code in hex, the code again in decimal.
std::string VxFormatDataID(UINT id);

// The type codes an item can have.
constexpr bool VxIsDataType(BYTE type) {
  return (type >= RD_char && type <= RD_float) || (type >= RD_double && type <= RD_UNKNOWN);
}

// An item's archive form: a head of id u32, type u8 and length u16, then the value.
constexpr size_t VXDATA_ARCHIVE_HEAD = 7;
// Value bytes of a scalar type in the archive form; 0 for the others.
constexpr size_t VxArchiveValueSize(BYTE type) {
  switch (type) {
    case RD_char:
    case RD_BYTE:
      return 1;
    case RD_short:
    case RD_WORD:
      return 2;
    case RD_int:
    case RD_UINT:
    case RD_long:
    case RD_DWORD:
    case RD_float:
      return 4;
    case RD_double:
      return 8;
    default:
      return 0;
  }
}

// Size of the scratch areas of Trace and of buffer copies, and the cut of a trace line.
constexpr int VXDATA_TEXT_BUFFER = 65536;
constexpr int VXDATA_TRACE_CUT = 510;

class CVxkData final {
 public:
  CVxkData();  // the empty item: id 0, RD_UNKNOWN, length 8, value 0
  // The numbers inline: groups are built of them by the hundred.
  CVxkData(char value, UINT id) : m_nID(id) { InitScalar(RD_char, value); }
  CVxkData(unsigned char value, UINT id) : m_nID(id) { InitScalar(RD_BYTE, value); }
  CVxkData(short value, UINT id) : m_nID(id) { InitScalar(RD_short, value); }
  CVxkData(unsigned short value, UINT id) : m_nID(id) { InitScalar(RD_WORD, value); }
  CVxkData(int value, UINT id) : m_nID(id) { InitScalar(RD_int, value); }
  CVxkData(unsigned int value, UINT id) : m_nID(id) { InitScalar(RD_UINT, value); }
  // RD_long, 32 bits kept
  CVxkData(long value, UINT id) : m_nID(id) { InitScalar(RD_long, static_cast<int32_t>(static_cast<uint32_t>(value))); }
  // RD_DWORD, 32 bits kept
  CVxkData(unsigned long value, UINT id) : m_nID(id) { InitScalar(RD_DWORD, static_cast<DWORD>(value)); }
  CVxkData(float value, UINT id) : m_nID(id) { InitScalar(RD_float, value); }
  CVxkData(double value, UINT id) : m_nID(id) { InitScalar(RD_double, value); }
  CVxkData(const char* text, UINT id);                // RD_string, owned copy
  CVxkData(const BYTE* bytes, WORD length, UINT id);  // RD_Buffer, owned copy
  CVxkData(const CVxkData& item);
  CVxkData& operator=(const CVxkData& item);
  // Take the value over, the owned text or buffer without a copy; the source is left
  // the empty item.
  CVxkData(CVxkData&& item) noexcept;
  CVxkData& operator=(CVxkData&& item) noexcept;
  // Frees the owned text or buffer. Final, so that arrays of items destroy them
  // without a virtual call each.
  virtual ~CVxkData() {
    if (m_byType == RD_string || m_byType == RD_Buffer) FreeOwned();
  }

  CVxkData& operator=(char value);
  CVxkData& operator=(unsigned char value);
  CVxkData& operator=(short value);
  CVxkData& operator=(unsigned short value);
  CVxkData& operator=(int value);
  CVxkData& operator=(unsigned int value);
  CVxkData& operator=(long value);
  CVxkData& operator=(unsigned long value);
  CVxkData& operator=(float value);
  CVxkData& operator=(double value);
  CVxkData& operator=(const char* text);

  UINT GetID() const { return m_nID; }
  void SetID(UINT id) { m_nID = id; }
  BYTE GetType() const { return m_byType; }
  WORD GetLength() const { return m_wLength; }
  int IsEmpty() const;

  // The value converted to the C type (numeric types only; others give 0).
  char Get_char() const;
  BYTE Get_BYTE() const;
  short Get_short() const;
  WORD Get_WORD() const;
  int Get_int() const;
  UINT Get_UINT() const;
  long Get_long() const;    // the 32-bit value, sign-extended
  DWORD Get_DWORD() const;  // the 32-bit value
  float Get_float() const;
  double Get_double() const;
  operator char() const { return Get_char(); }
  operator unsigned char() const { return Get_BYTE(); }
  operator short() const { return Get_short(); }
  operator unsigned short() const { return Get_WORD(); }
  operator int() const { return Get_int(); }
  operator unsigned int() const { return Get_UINT(); }
  operator long() const { return Get_long(); }
  operator unsigned long() const { return Get_DWORD(); }
  operator float() const { return Get_float(); }
  operator double() const { return Get_double(); }
  operator const char*() const { return Get_string(); }

  // The owned bytes of a text or buffer item, else NULL.
  const char* Get_string() const;
  // Copies the text with its NUL; its length, or -1.
  int Get_string(char* text, WORD size) const;
  // Copies the buffer bytes; their number, or -1.
  int Get_Buffer(BYTE* buf, WORD size) const;

  void Set_char(char value);
  void Set_BYTE(BYTE value);
  void Set_short(short value);
  void Set_WORD(WORD value);
  void Set_int(int value);
  void Set_UINT(UINT value);
  void Set_long(long value);  // low 32 bits kept
  void Set_DWORD(DWORD value);
  void Set_float(float value);
  void Set_double(double value);
  // Store an owned copy; the new length. A text longer than 65534 characters is cut
  // (never inside a UTF-8 sequence).
  int Set_string(const char* text);
  int Set_Buffer(const BYTE* bytes, WORD length);

  // Decided by this item's type: both sides converted with its Get_ of that type.
  int operator==(const CVxkData& other) const;

  // Archive form: id u32, type u8, length u16, value. Reading never leaves the given
  // bytes; a head or value that does not fit marks the archive failed and leaves the
  // item unchanged.
  void Serialize(CArchive& ar);
  CArchive& operator<<(CArchive& ar);
  CArchive& operator>>(CArchive& ar);
  // The length of the item's archive form at the start of `size` bytes, found from its
  // head alone; 0 where reading it would fail.
  static size_t ArchiveLength(const BYTE* data, size_t size) {
    if (size < VXDATA_ARCHIVE_HEAD) return 0;
    const BYTE type = data[4];
    const size_t length = ReadLE16(data + 5);
    size_t value = VxArchiveValueSize(type);
    if (!value && type == RD_string) {
      if (length == 0) return 0;  // as the item's own read finds it corrupt
      value = length - 1;
    } else if (!value && type == RD_Buffer) {
      value = length;
    }
    return size - VXDATA_ARCHIVE_HEAD < value ? 0 : VXDATA_ARCHIVE_HEAD + value;
  }

  // One text line; the caller's buffer must hold it. The checked form writes at most
  // `size` bytes (NUL included) and returns the length written, -1 on a bad buffer.
  int Format(char* text) const;
  int Format(char* text, int size) const;
  // The line, cut at 510 characters, as a level-100 watch line of "VxData.dll".
  void Trace() const;

  // Flat form: AA 55, id, type, length, value, 55 AA (length + 11 bytes).
  int GetSerializeData(BYTE* out, int size) const;
  // Reads one flat form from at most `size` bytes: length + 11; 0 for a bad head;
  // 2 for a too short input, a wrong end mark or a value that does not fit its type
  // (the item then unchanged).
  int SetSerializeData(const BYTE* in, int size);

 protected:
  union Value {
    char cData;
    BYTE byData;
    short shData;
    WORD wData;
    int nData;
    UINT uData;
    int32_t lData;
    DWORD dwData;
    float fData;
    double dbData;
    char* sData;  // RD_string: owned, NUL-terminated
    BYTE* pData;  // RD_Buffer: owned
    BYTE raw[8];
  };

  UINT m_nID;
  BYTE m_byType;
  WORD m_wLength;
  Value m_hData;

 private:
  template <typename T>
  void InitScalar(BYTE type, T value) {
    static_assert(sizeof value <= sizeof m_hData);
    m_byType = type;
    m_wLength = sizeof value;
    std::memset(&m_hData, 0, sizeof m_hData);
    std::memcpy(m_hData.raw, &value, sizeof value);
  }
  void FreeOwned();
  void TakeOver(CVxkData& item) noexcept;
  void SetScalar(BYTE type, WORD length, const void* value);
  // Set_string of the `size` characters at `text` (no NUL needed).
  int SetText(const char* text, size_t size);
  // Takes `copy` (from new[], NUL at `length` - 1) as the item's text.
  void TakeText(char* copy, WORD length);
  // A copy that the copy operations treat other than a plain value copy (they report,
  // or leave the target unchanged).
  bool CopiesOddly() const { return m_byType == RD_UNKNOWN || (m_byType == RD_Buffer && m_wLength == 0); }
  std::string FormatLine() const;
  void Store(CArchive& ar) const;  // the archive form written
  // The length of that form, and the form written at `at` with 8 spare bytes after it
  // (the end of what was written returned).
  size_t StoredLength() const;
  BYTE* StoreAt(BYTE* at) const;
  friend class CVxkDataGroup;
};

// Id -> position of a group: open addressing with linear probing in one flat table,
// so that a look-up touches one or two cache lines and an insert allocates nothing
// until the table grows.
class CVxkDataIndex {
 public:
  CVxkDataIndex() = default;
  CVxkDataIndex(const CVxkDataIndex& other);
  CVxkDataIndex& operator=(const CVxkDataIndex& other);
  CVxkDataIndex(CVxkDataIndex&& other) noexcept;
  CVxkDataIndex& operator=(CVxkDataIndex&& other) noexcept;
  ~CVxkDataIndex() = default;

  int Find(UINT id) const;  // -1 when absent
  void Set(UINT id, int pos);
  // Maps an absent id to `pos` and returns -1; a present id keeps its position, which
  // is returned.
  int Insert(UINT id, int pos);
  void Erase(UINT id);
  void Clear();  // keeps the table for the next items
  void Reserve(size_t count);
  size_t Size() const { return m_nCount; }

 private:
  struct Slot {
    UINT id;
    int pos;  // -1: free
  };
  size_t Home(UINT id) const;
  Slot& Claim(UINT id, int pos);
  void Rehash(size_t slots);

  std::unique_ptr<Slot[]> m_slots;
  size_t m_nMask = 0;  // slots - 1; the slot count is a power of two
  int m_nShift = 64;   // 64 - log2(slots)
  size_t m_nCount = 0;
};

class CVxkDataGroup {
 public:
  CVxkDataGroup();
  CVxkDataGroup(const CVxkDataGroup& group);
  CVxkDataGroup& operator=(const CVxkDataGroup& group);
  // Takes the items over; the other group is left empty.
  CVxkDataGroup(CVxkDataGroup&& group) noexcept;
  CVxkDataGroup& operator=(CVxkDataGroup&& group) noexcept;
  virtual ~CVxkDataGroup();

  // Replaces the value of an item with the same id in place, else appends a copy.
  // Returns the new size.
  int Add(const CVxkData& item);
  int Add(CVxkData&& item);  // as above; a text or buffer is taken over, not copied
  int Add(char value, UINT id) { return AddNumber(value, id); }
  int Add(unsigned char value, UINT id) { return AddNumber(value, id); }
  int Add(short value, UINT id) { return AddNumber(value, id); }
  int Add(unsigned short value, UINT id) { return AddNumber(value, id); }
  int Add(int value, UINT id) { return AddNumber(value, id); }
  int Add(unsigned int value, UINT id) { return AddNumber(value, id); }
  int Add(long value, UINT id) { return AddNumber(value, id); }           // RD_long
  int Add(unsigned long value, UINT id) { return AddNumber(value, id); }  // RD_DWORD
  int Add(float value, UINT id) { return AddNumber(value, id); }
  int Add(double value, UINT id) { return AddNumber(value, id); }
  int Add(const char* text, UINT id);
  int Add(const BYTE* bytes, WORD length, UINT id);
  int Add_DWORD(DWORD value, UINT id);  // RD_DWORD from a 32-bit value
  // Merges: every valid item (type 1..18, id not 0) of the other group is added.
  int Add(const CVxkDataGroup& group);
  // Removes every item whose id occurs in the other group.
  CVxkDataGroup& operator-(const CVxkDataGroup& group);

  // The item with that id; when absent, an empty spare item. Do not change the id of
  // an item through the non-const form (use SetAt). A reference from here or GetAt
  // stays valid until an item with a new id is added or an item is removed.
  CVxkData& operator[](UINT id);
  const CVxkData& operator[](UINT id) const;
  const CVxkData& GetAt(int index) const;
  UINT GetID(int index) const;  // 0xFFFFFFFF for a bad index
  void SetAt(int index, const CVxkData& item);
  int GetIndex(UINT id) const;  // -1 when absent
  int GetSize() const { return static_cast<int>(m_items.size()); }
  int IsEmpty() const { return m_items.empty() ? 1 : 0; }

  int RemoveAt(int index);  // the new size; -1 for a bad index
  int RemoveID(UINT id);    // the new size; -1 when absent
  int RemoveByType(BYTE type);
  int RemoveAll();
  // Room for `count` items without growing (a group built item by item to a known
  // size); the items stay.
  void Reserve(int count);

  // Archive form: item count u32, then the items. Reading empties the group first; a
  // failed read leaves it empty and the archive failed.
  void Serialize(CArchive& ar);
  // The length of the group's archive form at the start of `size` bytes, found from the
  // items' heads alone; 0 where reading it would fail.
  static size_t ArchiveLength(const BYTE* data, size_t size);
  CArchive& operator<<(CArchive& ar);
  CArchive& operator>>(CArchive& ar);

  // "nSize=[n]\r\n" and one line per item (the first 30 of a group of 30 or more).
  int Format(char* text) const;
  int Format(char* text, int size) const;
  void Trace() const;

  // Flat form: the items' flat forms back to back; items that do not fit are left
  // out. Returns the bytes written.
  int GetSerializeData(BYTE* out, int size) const;
  // Adds (or replaces) every item read from the flat form; the bytes stepped over.
  int SetSerializeData(const BYTE* in, int size);

 private:
  // A number appended in order to a group with room is written in place by the caller;
  // everything else takes the full way.
  template <typename T>
  int AddNumber(T value, UINT id) {
    if (AppendsUnindexed(id) && m_items.size() < m_items.capacity()) {
      m_items.emplace_back(value, id);
      return GetSize();
    }
    return AddScalar(value, id);
  }
  int AddScalar(char value, UINT id);
  int AddScalar(unsigned char value, UINT id);
  int AddScalar(short value, UINT id);
  int AddScalar(unsigned short value, UINT id);
  int AddScalar(int value, UINT id);
  int AddScalar(unsigned int value, UINT id);
  int AddScalar(long value, UINT id);
  int AddScalar(unsigned long value, UINT id);
  int AddScalar(float value, UINT id);
  int AddScalar(double value, UINT id);
  void Reindex(int from);
  void Append(CVxkData&& item);
  void CopyFrom(const CVxkDataGroup& group);
  template <typename Pred>
  void RemoveWhere(Pred remove);
  std::string FormatText(size_t limit) const;

  // The items themselves, in order: a scalar costs no allocation of its own. A
  // reference to an item stays valid until one is appended or removed.
  std::vector<CVxkData> m_items;
  CVxkData m_spare;
  // A group whose ids rise strictly from its second item on, none equal to the first
  // (as a device's values follow its link state, and as most groups are built), has no
  // duplicate to find when it grows at its end, so its index is built only when it is
  // first needed: a message that is only built and sent, or received and walked, never
  // pays for one. Built under a lock, as const look-ups may come from several threads.
  mutable CVxkDataIndex m_index;
  mutable std::atomic<bool> m_bIndexed{false};  // false: ids as above, index empty
  void BuildIndex() const;
  void Index() const {
    if (!m_bIndexed.load(std::memory_order_acquire)) BuildIndex();
  }
  // Whether `id` after the first `count` items keeps that order.
  bool KeepsOrder(UINT id, size_t count) const {
    return count == 0 ||
           (id != m_items[0].m_nID && (count == 1 || id > m_items[count - 1].m_nID));
  }
  bool AppendsUnindexed(UINT id) const {
    return !m_bIndexed.load(std::memory_order_relaxed) && KeepsOrder(id, m_items.size());
  }
};
