#include "VxData.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <array>
#include <mutex>
#include <cstdarg>
#include <cstdio>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"

namespace {

constexpr const char* kModule = "VxData.dll";
constexpr WORD kMaxText = 65534;  // characters of a text; its length counts the NUL too
constexpr int kFlatExtra = 11;    // head mark, id, type, length, end mark
constexpr size_t kMinArchiveItem = VXDATA_ARCHIVE_HEAD;
constexpr int kShownItems = 30;

#define VXDATA_REPORT(text) VX_WATCH_ERROR(kModule, text)

void WatchLine(int level, const char* text) {
  InitWatch(kModule, level);
  Watch("%s", text);
}

// Truncation toward zero that stays defined for every double.
int64_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(v);
}

float ToFloat(double v) {
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return v > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(v);
}

void PutU16(BYTE* p, WORD v) { std::memcpy(p, &v, sizeof v); }
void PutU32(BYTE* p, UINT v) { std::memcpy(p, &v, sizeof v); }
WORD GetU16(const BYTE* p) {
  WORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
UINT GetU32(const BYTE* p) {
  UINT v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, format);
  std::vsnprintf(out.data(), out.size(), format, ap);
  va_end(ap);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Copies `text` into the caller's buffer of `size` bytes, cut without splitting a
// UTF-8 sequence; the length written.
int CopyOut(const std::string& text, char* out, int size) {
  std::string_view cut = vxp::Utf8Prefix(text, static_cast<size_t>(size) - 1);
  std::memcpy(out, cut.data(), cut.size());
  out[cut.size()] = 0;
  return static_cast<int>(cut.size());
}

void TraceText(const std::string& text) {
  std::string_view cut = vxp::Utf8Prefix(vxp::Utf8Prefix(text, VXDATA_TEXT_BUFFER - 1), VXDATA_TRACE_CUT);
  std::string line(cut);
  InitWatch(kModule, WATCH_INFO);
  Watch("%s\n", line.c_str());
}

const CVxkData& EmptyItem() {
  static const CVxkData empty;
  return empty;
}

// A numeric value as the conversion table reads it.
struct Numeric {
  bool ok = false;
  bool real = false;
  int64_t i = 0;
  double d = 0;
};

template <typename T>
T Load(const BYTE* raw) {
  T v;
  std::memcpy(&v, raw, sizeof v);
  return v;
}

// The item's value as the conversion table reads it; text, buffer and invalid types
// report, the empty item does not.
Numeric ReadNumeric(BYTE type, const BYTE* raw) {
  Numeric n;
  n.ok = true;
  switch (type) {
    case RD_char:
      n.i = Load<char>(raw);
      break;
    case RD_BYTE:
      n.i = Load<BYTE>(raw);
      break;
    case RD_short:
      n.i = Load<short>(raw);
      break;
    case RD_WORD:
      n.i = Load<WORD>(raw);
      break;
    case RD_int:
    case RD_long:
      n.i = Load<int32_t>(raw);
      break;
    case RD_UINT:
    case RD_DWORD:
      n.i = Load<uint32_t>(raw);
      break;
    case RD_float:
      n.real = true;
      n.d = Load<float>(raw);
      break;
    case RD_double:
      n.real = true;
      n.d = Load<double>(raw);
      break;
    case RD_UNKNOWN:
      n.ok = false;
      break;
    default:
      n.ok = false;
      VXDATA_REPORT("NULL");
      break;
  }
  return n;
}

template <typename T>
T ConvertTo(const Numeric& n) {
  if (!n.ok) return 0;
  if constexpr (std::is_floating_point_v<T>) {
    if (!n.real) return static_cast<T>(n.i);
    if constexpr (std::is_same_v<T, float>) return ToFloat(n.d);
    return static_cast<T>(n.d);
  } else {
    // Integers keep their low bits, as the narrower types of the table do.
    int64_t v = n.real ? Truncate(n.d) : n.i;
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<uint64_t>(v)));
  }
}

}  // namespace

std::string VxFormatDataID(UINT id) {
  return Printf("ID=[%03X-%X-%04X(%05d)]", VxDataDevice(id), VxDataKind(id), VxDataCode(id),
                static_cast<int>(VxDataCode(id)));
}

// ---------------------------------------------------------------------------------
// CVxkData

CVxkData::CVxkData() : m_nID(0), m_byType(RD_UNKNOWN), m_wLength(8) { std::memset(&m_hData, 0, sizeof m_hData); }

CVxkData::CVxkData(const char* text, UINT id) : CVxkData() {
  m_nID = id;
  Set_string(text);
}

CVxkData::CVxkData(const BYTE* bytes, WORD length, UINT id) : CVxkData() {
  m_nID = id;
  Set_Buffer(bytes, length);
}

CVxkData::CVxkData(const CVxkData& item) : CVxkData() {
  if (item.m_byType == RD_UNKNOWN) VXDATA_REPORT("item.GetType()!=RD_UNKNOWN");
  m_nID = item.m_nID;
  if (item.m_byType == RD_string) {
    Set_string(item.m_hData.sData);
  } else if (item.m_byType == RD_Buffer) {
    if (item.m_wLength == 0) VXDATA_REPORT("(nLen > 0) && (nLen == m_wLength)");
    Set_Buffer(item.m_hData.pData, item.m_wLength);
  } else {
    m_byType = item.m_byType;
    m_wLength = item.m_wLength;
    m_hData = item.m_hData;
  }
}

CVxkData& CVxkData::operator=(const CVxkData& item) {
  if (this == &item) return *this;
  if (item.m_byType == RD_string) {
    m_nID = item.m_nID;
    Set_string(item.m_hData.sData);
  } else if (item.m_byType == RD_Buffer) {
    if (item.m_wLength == 0) {
      VXDATA_REPORT("nLength > 0");
      return *this;
    }
    m_nID = item.m_nID;
    Set_Buffer(item.m_hData.pData, item.m_wLength);
  } else {
    FreeOwned();
    m_nID = item.m_nID;
    m_byType = item.m_byType;
    m_wLength = item.m_wLength;
    m_hData = item.m_hData;
  }
  return *this;
}

CVxkData::CVxkData(CVxkData&& item) noexcept : CVxkData() { TakeOver(item); }

CVxkData& CVxkData::operator=(CVxkData&& item) noexcept {
  if (this != &item) {
    FreeOwned();
    TakeOver(item);
  }
  return *this;
}

// This item owns nothing when called.
void CVxkData::TakeOver(CVxkData& item) noexcept {
  m_nID = item.m_nID;
  m_byType = item.m_byType;
  m_wLength = item.m_wLength;
  m_hData = item.m_hData;
  item.m_nID = 0;
  item.m_byType = RD_UNKNOWN;
  item.m_wLength = 8;
  std::memset(&item.m_hData, 0, sizeof item.m_hData);
}

void CVxkData::FreeOwned() {
  if (m_byType == RD_string) delete[] m_hData.sData;
  if (m_byType == RD_Buffer) delete[] m_hData.pData;
  if (m_byType == RD_string || m_byType == RD_Buffer) {
    std::memset(&m_hData, 0, sizeof m_hData);
    m_byType = RD_UNKNOWN;
    m_wLength = 8;
  }
}

void CVxkData::SetScalar(BYTE type, WORD length, const void* value) {
  FreeOwned();
  std::memset(&m_hData, 0, sizeof m_hData);
  std::memcpy(m_hData.raw, value, VxArchiveValueSize(type));
  m_byType = type;
  m_wLength = length;
}

void CVxkData::Set_char(char value) { SetScalar(RD_char, 1, &value); }
void CVxkData::Set_BYTE(BYTE value) { SetScalar(RD_BYTE, 1, &value); }
void CVxkData::Set_short(short value) { SetScalar(RD_short, 2, &value); }
void CVxkData::Set_WORD(WORD value) { SetScalar(RD_WORD, 2, &value); }
void CVxkData::Set_int(int value) { SetScalar(RD_int, 4, &value); }
void CVxkData::Set_UINT(UINT value) { SetScalar(RD_UINT, 4, &value); }
void CVxkData::Set_long(long value) {
  auto v = static_cast<int32_t>(static_cast<uint32_t>(value));
  SetScalar(RD_long, 4, &v);
}
void CVxkData::Set_DWORD(DWORD value) { SetScalar(RD_DWORD, 4, &value); }
void CVxkData::Set_float(float value) { SetScalar(RD_float, 4, &value); }
void CVxkData::Set_double(double value) { SetScalar(RD_double, 8, &value); }

int CVxkData::Set_string(const char* text) {
  if (!text) {
    VXDATA_REPORT("NULL");
    return 0;
  }
  return SetText(text, strnlen(text, kMaxText + 1));
}

int CVxkData::SetText(const char* text, size_t size) {
  std::string_view cut = vxp::Utf8Prefix(std::string_view(text, size), kMaxText);
  // The copy is made before the old one is freed: `text` may be this item's own.
  char* copy = new (std::nothrow) char[cut.size() + 1];
  if (!copy) {
    VXDATA_REPORT("m_hData.sData");
    return 0;
  }
  std::memcpy(copy, cut.data(), cut.size());
  copy[cut.size()] = 0;
  TakeText(copy, static_cast<WORD>(cut.size() + 1));
  return m_wLength;
}

void CVxkData::TakeText(char* copy, WORD length) {
  FreeOwned();
  std::memset(&m_hData, 0, sizeof m_hData);
  m_hData.sData = copy;
  m_byType = RD_string;
  m_wLength = length;
}

namespace {

// A text of `size` bytes read straight into its own copy: the characters end at the
// first NUL, as Set_string would take them. NULL when the bytes are not there.
char* ReadText(CArchive& ar, size_t size, WORD& length) {
  char* copy = new (std::nothrow) char[size + 1];
  if (!copy) {
    VXDATA_REPORT("m_hData.sData");
    ar.Skip(size);
    return nullptr;
  }
  if (!ar.Read(copy, size)) {
    delete[] copy;
    return nullptr;
  }
  copy[size] = 0;
  length = static_cast<WORD>(strnlen(copy, size) + 1);
  return copy;
}

}  // namespace

int CVxkData::Set_Buffer(const BYTE* bytes, WORD length) {
  if (!bytes && length > 0) {
    VXDATA_REPORT("NULL");
    return 0;
  }
  BYTE* copy = nullptr;
  if (length > 0) {
    copy = new (std::nothrow) BYTE[length];
    if (!copy) {
      VXDATA_REPORT("m_hData.pData");
      return 0;
    }
    std::memcpy(copy, bytes, length);
  }
  FreeOwned();
  std::memset(&m_hData, 0, sizeof m_hData);
  m_hData.pData = copy;
  m_byType = RD_Buffer;
  m_wLength = length;
  return m_wLength;
}

#define VXDATA_ASSIGN(CType, Setter)           \
  CVxkData& CVxkData::operator=(CType value) { \
    Setter(value);                             \
    return *this;                              \
  }
VXDATA_ASSIGN(char, Set_char)
VXDATA_ASSIGN(unsigned char, Set_BYTE)
VXDATA_ASSIGN(short, Set_short)
VXDATA_ASSIGN(unsigned short, Set_WORD)
VXDATA_ASSIGN(int, Set_int)
VXDATA_ASSIGN(unsigned int, Set_UINT)
VXDATA_ASSIGN(long, Set_long)
VXDATA_ASSIGN(float, Set_float)
VXDATA_ASSIGN(double, Set_double)
VXDATA_ASSIGN(const char*, Set_string)
#undef VXDATA_ASSIGN

CVxkData& CVxkData::operator=(unsigned long value) {
  Set_DWORD(static_cast<DWORD>(value));
  return *this;
}

int CVxkData::IsEmpty() const { return (m_byType == 0 || m_byType > RD_Buffer) ? 1 : 0; }

#define VXDATA_GETTER(Name, CType, As) \
  CType CVxkData::Name() const { return ConvertTo<As>(ReadNumeric(m_byType, m_hData.raw)); }
VXDATA_GETTER(Get_char, char, char)
VXDATA_GETTER(Get_BYTE, BYTE, BYTE)
VXDATA_GETTER(Get_short, short, short)
VXDATA_GETTER(Get_WORD, WORD, WORD)
VXDATA_GETTER(Get_int, int, int)
VXDATA_GETTER(Get_UINT, UINT, UINT)
VXDATA_GETTER(Get_long, long, int32_t)  // the 32-bit value, sign-extended
VXDATA_GETTER(Get_DWORD, DWORD, DWORD)
VXDATA_GETTER(Get_float, float, float)
VXDATA_GETTER(Get_double, double, double)
#undef VXDATA_GETTER

const char* CVxkData::Get_string() const {
  if (m_byType == RD_string) return m_hData.sData;
  if (m_byType == RD_Buffer) return reinterpret_cast<const char*>(m_hData.pData);
  VXDATA_REPORT("NULL");
  return nullptr;
}

int CVxkData::Get_string(char* text, WORD size) const {
  if (!text || size < m_wLength || m_byType != RD_string) {
    VXDATA_REPORT("NULL");
    return -1;
  }
  if (m_wLength != strnlen(m_hData.sData, m_wLength) + 1) {
    VXDATA_REPORT("m_wLength == strlen(m_hData.sData)+1");
    return -1;
  }
  std::memcpy(text, m_hData.sData, m_wLength);
  return m_wLength;
}

int CVxkData::Get_Buffer(BYTE* buf, WORD size) const {
  if (!buf || size < m_wLength || m_byType != RD_Buffer) {
    VXDATA_REPORT("(NULL != pBuf) && (wLength >= m_wLength) && (RD_Buffer == m_byType)");
    return -1;
  }
  if (m_wLength) std::memcpy(buf, m_hData.pData, m_wLength);
  return m_wLength;
}

int CVxkData::operator==(const CVxkData& other) const {
  switch (m_byType) {
    case RD_char:
      return Get_char() == other.Get_char();
    case RD_BYTE:
      return Get_BYTE() == other.Get_BYTE();
    case RD_short:
      return Get_short() == other.Get_short();
    case RD_WORD:
      return Get_WORD() == other.Get_WORD();
    case RD_int:
      return Get_int() == other.Get_int();
    case RD_UINT:
      return Get_UINT() == other.Get_UINT();
    case RD_long:
      return Get_long() == other.Get_long();
    case RD_DWORD:
      return Get_DWORD() == other.Get_DWORD();
    case RD_float:
      return Get_float() == other.Get_float();
    case RD_double:
      return Get_double() == other.Get_double();
    default:
      return 0;
  }
}

// --- archive form

// Inlined into the group's writer too: every message goes through here.
[[gnu::always_inline]] inline size_t CVxkData::StoredLength() const {
  if (const size_t n = VxArchiveValueSize(m_byType)) return VXDATA_ARCHIVE_HEAD + n;
  if (m_wLength && m_byType == RD_string) return VXDATA_ARCHIVE_HEAD + m_wLength - 1u;
  if (m_wLength && m_byType == RD_Buffer) return VXDATA_ARCHIVE_HEAD + m_wLength;
  return VXDATA_ARCHIVE_HEAD;
}

// A number goes in two plain stores, head and value put together in registers: gathered
// by narrow stores, they would be read back by a wide load that waits for those stores
// (a measured tenth of a round trip).
[[gnu::always_inline]] inline BYTE* CVxkData::StoreAt(BYTE* at) const {
  static_assert(std::endian::native == std::endian::little, "the byte forms are little-endian");
  const uint64_t head = uint64_t{m_nID} | uint64_t{m_byType} << 32 | uint64_t{m_wLength} << 40;
  if (const size_t n = VxArchiveValueSize(m_byType)) {
    // What goes past the number's width lands on the next item's bytes or the spare room.
    uint64_t value;
    std::memcpy(&value, m_hData.raw, sizeof value);
    const uint64_t first = head | value << 56, rest = value >> 8;
    std::memcpy(at, &first, sizeof first);
    std::memcpy(at + 8, &rest, sizeof rest);
    return at + VXDATA_ARCHIVE_HEAD + n;
  }
  // A text's or buffer's pointer is no part of the form: its byte slot stays zero.
  std::memcpy(at, &head, sizeof head);
  at += VXDATA_ARCHIVE_HEAD;
  if (m_byType == RD_string || m_byType == RD_Buffer) {
    if (m_wLength == 0) {
      VXDATA_REPORT("m_wLength > 0");
    } else if (m_byType == RD_string) {
      std::memcpy(at, m_hData.sData, m_wLength - 1u);
      at += m_wLength - 1u;
    } else {
      std::memcpy(at, m_hData.pData, m_wLength);
      at += m_wLength;
    }
  } else if (m_byType != RD_UNKNOWN) {
    VXDATA_REPORT("NULL");
  }
  return at;
}

// One writer for both: the archive's room is taken at once.
void CVxkData::Store(CArchive& ar) const {
  const size_t length = StoredLength();
  if (BYTE* at = ar.Take(length, sizeof(uint64_t))) {
    StoreAt(at);
    return;
  }
  // A fixed buffer without the spare room: the form is put together aside.
  std::vector<BYTE> form(length + sizeof(uint64_t));
  StoreAt(form.data());
  ar.Write(form.data(), length);
}

void CVxkData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar);
    return;
  }

  // Loading: the whole item is read before anything of it is replaced.
  // Each field in its own width, straight into a register.
  UINT id = 0;
  BYTE type = 0;
  WORD length = 0;
  if (!ar.Read(&id, sizeof id) || !ar.Read(&type, sizeof type) || !ar.Read(&length, sizeof length)) return;
  if (size_t n = VxArchiveValueSize(type)) {
    // Read in its own width and widened in a register (a wide load of bytes just
    // stored narrower would stall).
    uint64_t value = 0;
    bool ok = false;
    switch (n) {
      case 1: {
        uint8_t v = 0;
        ok = ar.Read(&v, 1);
        value = v;
        break;
      }
      case 2: {
        uint16_t v = 0;
        ok = ar.Read(&v, 2);
        value = v;
        break;
      }
      case 4: {
        uint32_t v = 0;
        ok = ar.Read(&v, 4);
        value = v;
        break;
      }
      default:
        ok = ar.Read(&value, 8);
        break;
    }
    if (!ok) return;
    FreeOwned();
    m_nID = id;
    m_byType = type;
    m_wLength = length;
    std::memcpy(m_hData.raw, &value, sizeof value);
  } else if (type == RD_string) {
    if (length == 0) {  // no text has length 0; the stream is corrupt
      ar.SetFailed();
      return;
    }
    WORD textLength = 0;
    char* copy = ReadText(ar, length - 1u, textLength);
    if (!copy) return;
    m_nID = id;
    TakeText(copy, textLength);
  } else if (type == RD_Buffer) {
    BYTE* copy = length ? new (std::nothrow) BYTE[length] : nullptr;
    if (length && !copy) {
      VXDATA_REPORT("m_hData.pData");
      ar.Skip(length);
      return;
    }
    if (!ar.Read(copy, length)) {
      delete[] copy;
      return;
    }
    FreeOwned();
    std::memset(&m_hData, 0, sizeof m_hData);
    m_nID = id;
    m_byType = RD_Buffer;
    m_wLength = length;
    m_hData.pData = copy;
  } else {
    if (type != RD_UNKNOWN) VXDATA_REPORT("NULL");
    FreeOwned();
    std::memset(&m_hData, 0, sizeof m_hData);
    m_nID = id;
    m_byType = type;
    m_wLength = length;
  }
}

CArchive& CVxkData::operator<<(CArchive& ar) {
  Serialize(ar);
  return ar;
}

CArchive& CVxkData::operator>>(CArchive& ar) {
  Serialize(ar);
  return ar;
}

// --- text

std::string CVxkData::FormatLine() const {
  const int id = static_cast<int>(m_nID);
  const int len = m_wLength;
  switch (m_byType) {
    case RD_char:
      return Printf("ID=[%d],type=[RD_char],value=[%d],length=[%d]", id, m_hData.cData, len);
    case RD_BYTE:
      return Printf("ID=[%d],type=[RD_BYTE],value=[%u],length=[%d]", id, m_hData.byData, len);
    case RD_short:
      return Printf("ID=[%d],type=[RD_short],value=[%d],length=[%d]", id, m_hData.shData, len);
    case RD_WORD:
      return Printf("ID=[%d],type=[RD_WORD],value=[%u],length=[%d]", id, m_hData.wData, len);
    case RD_int:
      return Printf("ID=[%d],type=[RD_int],value=[%d],length=[%d]", id, m_hData.nData, len);
    case RD_UINT:
      return Printf("ID=[%d],type=[RD_UINT],value=[%u],length=[%d]", id, m_hData.uData, len);
    case RD_long:
      return Printf("ID=[%d],type=[RD_long],value=[%ld],length=[%d]", id, static_cast<long>(m_hData.lData), len);
    case RD_DWORD:
      // Printed as a 32-bit long, as the line always did.
      return Printf("ID=[%d],type=[RD_DWORD],value=[%ld],length=[%d]", id,
                    static_cast<long>(static_cast<int32_t>(m_hData.dwData)), len);
    case RD_float:
      return Printf("ID=[%d],type=[RD_float],value=[%.4f],length=[%d]", id, static_cast<double>(m_hData.fData), len);
    case RD_double:
      return Printf("ID=[%d],type=[RD_double],value=[%.4f],length=[%d]", id, m_hData.dbData, len);
    case RD_string: {
      std::string out = Printf("ID=[%d],type=[RD_string],value=[", id);
      out += m_hData.sData ? m_hData.sData : "";
      out += Printf("],length=[%d]", len);
      return out;
    }
    case RD_Buffer: {
      std::string out = Printf("ID=[%d],type=[RD_Buffer],length=[%d],buf=[", id, len);
      for (int i = 0; i < len && i < 20; ++i) out += Printf("%02x ", m_hData.pData[i]);
      if (len > 20) out += "...";
      out += "]";
      return out;
    }
    case RD_UNKNOWN:
      return "not init data ";
    default:
      VXDATA_REPORT("NULL");
      return "invalid data type";
  }
}

int CVxkData::Format(char* text) const {
  if (!text) {
    VXDATA_REPORT("szText");
    return -1;
  }
  std::string line = FormatLine();
  std::memcpy(text, line.c_str(), line.size() + 1);
  return static_cast<int>(line.size());
}

int CVxkData::Format(char* text, int size) const {
  if (!text || size <= 0) {
    VXDATA_REPORT("szText");
    return -1;
  }
  return CopyOut(FormatLine(), text, size);
}

void CVxkData::Trace() const { TraceText(FormatLine()); }

// --- flat form

int CVxkData::GetSerializeData(BYTE* out, int size) const {
  const int need = m_wLength + kFlatExtra;
  if (!out || size < need) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("GetSerializeData 提供的缓冲区不足与存放数据,传入： %d实际需求：%d", out ? size : 0, need);
    return 0;
  }
  out[0] = 0xAA;
  out[1] = 0x55;
  PutU32(out + 2, m_nID);
  out[6] = m_byType;
  PutU16(out + 7, m_wLength);
  BYTE* value = out + 9;
  const BYTE* owned = m_byType == RD_string   ? reinterpret_cast<const BYTE*>(m_hData.sData)
                      : m_byType == RD_Buffer ? m_hData.pData
                                              : nullptr;
  if (owned) {
    std::memcpy(value, owned, m_wLength);
  } else if (m_byType == RD_string || m_byType == RD_Buffer) {
    std::memset(value, 0, m_wLength);
  } else {
    // A scalar never holds more than its 8 inline bytes; a longer stated length is
    // padded rather than read past the value.
    size_t inl = m_wLength < 8 ? m_wLength : 8;
    std::memcpy(value, m_hData.raw, inl);
    std::memset(value + inl, 0, m_wLength - inl);
  }
  value[m_wLength] = 0x55;
  value[m_wLength + 1] = 0xAA;
  return need;
}

int CVxkData::SetSerializeData(const BYTE* in, int size) {
  if (!in || size < 2 || in[0] != 0xAA || in[1] != 0x55) {
    WatchLine(WATCH_ERROR, "VXDATA 接收的序列化数据 头无效 ....\n");
    return 0;
  }
  if (size < 9 || size < GetU16(in + 7) + kFlatExtra) {
    WatchLine(WATCH_ERROR, "VXDATA 接收的序列化数据 长度不足 ....\n");
    return 2;
  }
  const WORD length = GetU16(in + 7);
  if (in[9 + length] != 0x55 || in[10 + length] != 0xAA) {
    WatchLine(WATCH_ERROR, "VXDATA 接收的序列化数据 结束标志不正确 ....\n");
    return 2;
  }
  const UINT id = GetU32(in + 2);
  const BYTE type = in[6];
  const BYTE* value = in + 9;
  if (type == RD_string) {
    const char* text = reinterpret_cast<const char*>(value);
    m_nID = id;
    SetText(text, strnlen(text, length));
  } else if (type == RD_Buffer) {
    m_nID = id;
    Set_Buffer(value, length);
  } else if (!VxIsDataType(type)) {
    VXDATA_REPORT("NULL");
    return 2;
  } else if (length > 8) {
    WatchLine(WATCH_ERROR, "VXDATA 接收的错误数据 数据长度不正确 ....\n");
    return 2;
  } else {
    FreeOwned();
    std::memset(&m_hData, 0, sizeof m_hData);
    std::memcpy(m_hData.raw, value, length);
    m_nID = id;
    m_byType = type;
    m_wLength = length;
  }
  return length + kFlatExtra;
}

// ---------------------------------------------------------------------------------
// CVxkDataIndex

namespace {
constexpr size_t kMinIndexSlots = 16;
// The item array's next capacity when it is full.
size_t Grown(size_t size) { return std::max<size_t>(16, 2 * size); }
}  // namespace

CVxkDataIndex::CVxkDataIndex(const CVxkDataIndex& other)
    : m_nMask(other.m_nMask), m_nShift(other.m_nShift), m_nCount(other.m_nCount) {
  if (other.m_slots) {
    m_slots = std::make_unique_for_overwrite<Slot[]>(m_nMask + 1);
    std::memcpy(m_slots.get(), other.m_slots.get(), (m_nMask + 1) * sizeof(Slot));
  }
}

CVxkDataIndex& CVxkDataIndex::operator=(const CVxkDataIndex& other) {
  if (this != &other) *this = CVxkDataIndex(other);
  return *this;
}

CVxkDataIndex::CVxkDataIndex(CVxkDataIndex&& other) noexcept
    : m_slots(std::move(other.m_slots)), m_nMask(other.m_nMask), m_nShift(other.m_nShift), m_nCount(other.m_nCount) {
  other.m_nMask = 0;
  other.m_nShift = 64;
  other.m_nCount = 0;
}

CVxkDataIndex& CVxkDataIndex::operator=(CVxkDataIndex&& other) noexcept {
  if (this != &other) {
    m_slots = std::move(other.m_slots);
    m_nMask = other.m_nMask;
    m_nShift = other.m_nShift;
    m_nCount = other.m_nCount;
    other.m_nMask = 0;
    other.m_nShift = 64;
    other.m_nCount = 0;
  }
  return *this;
}

// Fibonacci hashing from the top bits: the ids of one message differ in their low
// code bits, those of a whole table also in the device bits.
size_t CVxkDataIndex::Home(UINT id) const {
  return static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> m_nShift);
}

int CVxkDataIndex::Find(UINT id) const {
  if (!m_nCount) return -1;
  for (size_t i = Home(id);; i = (i + 1) & m_nMask) {
    const Slot& s = m_slots[i];
    if (s.pos < 0) return -1;
    if (s.id == id) return s.pos;
  }
}

void CVxkDataIndex::Rehash(size_t slots) {
  std::unique_ptr<Slot[]> old = std::move(m_slots);
  const size_t oldSlots = old ? m_nMask + 1 : 0;
  m_slots = std::make_unique_for_overwrite<Slot[]>(slots);
  std::memset(m_slots.get(), 0xFF, slots * sizeof(Slot));  // every pos -1: free
  m_nMask = slots - 1;
  m_nShift = 64 - std::countr_zero(slots);
  for (size_t i = 0; i < oldSlots; ++i) {
    if (old[i].pos < 0) continue;
    size_t j = Home(old[i].id);
    while (m_slots[j].pos >= 0) j = (j + 1) & m_nMask;
    m_slots[j] = old[i];
  }
}

void CVxkDataIndex::Reserve(size_t count) {
  // At most half the slots in use keeps the probe runs short.
  size_t slots = std::max(kMinIndexSlots, std::bit_ceil(2 * count));
  if (!m_slots || slots > m_nMask + 1) Rehash(slots);
}

CVxkDataIndex::Slot& CVxkDataIndex::Claim(UINT id, int pos) {
  // Grown fourfold: a group is mostly built item by item, and a rehash walks it all.
  if (!m_slots || 2 * (m_nCount + 1) > m_nMask + 1) Reserve(4 * (m_nCount + 1));
  size_t i = Home(id);
  for (; m_slots[i].pos >= 0; i = (i + 1) & m_nMask)
    if (m_slots[i].id == id) return m_slots[i];
  m_slots[i] = Slot{id, pos};
  ++m_nCount;
  return m_slots[i];
}

void CVxkDataIndex::Set(UINT id, int pos) { Claim(id, pos).pos = pos; }

int CVxkDataIndex::Insert(UINT id, int pos) {
  const Slot& s = Claim(id, pos);
  return s.pos == pos ? -1 : s.pos;
}

void CVxkDataIndex::Erase(UINT id) {
  if (!m_nCount) return;
  size_t i = Home(id);
  for (; m_slots[i].id != id; i = (i + 1) & m_nMask)
    if (m_slots[i].pos < 0) return;
  if (m_slots[i].pos < 0) return;
  // Backward shift: every later entry of the run that may sit in the freed slot moves
  // there, so no look-up stops early at the hole.
  for (size_t j = i;;) {
    j = (j + 1) & m_nMask;
    if (m_slots[j].pos < 0) break;
    const size_t home = Home(m_slots[j].id);
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    m_slots[i] = m_slots[j];
    i = j;
  }
  m_slots[i].pos = -1;
  --m_nCount;
}

void CVxkDataIndex::Clear() {
  if (!m_nCount) return;
  std::memset(m_slots.get(), 0xFF, (m_nMask + 1) * sizeof(Slot));
  m_nCount = 0;
}

// ---------------------------------------------------------------------------------
// CVxkDataGroup

CVxkDataGroup::CVxkDataGroup() = default;

CVxkDataGroup::CVxkDataGroup(const CVxkDataGroup& group) { CopyFrom(group); }

CVxkDataGroup& CVxkDataGroup::operator=(const CVxkDataGroup& group) {
  if (this == &group) return *this;
  RemoveAll();
  CopyFrom(group);
  return *this;
}

// Into an empty group: as adding every item of the source in order.
void CVxkDataGroup::CopyFrom(const CVxkDataGroup& group) {
  m_items.reserve(group.m_items.size());
  if (!group.m_bIndexed.load(std::memory_order_acquire)) {
    // Ids in the unindexed order: nothing to fold, and no index to copy.
    m_items = group.m_items;
    return;
  }
  m_bIndexed.store(true, std::memory_order_relaxed);
  if (group.m_index.Size() == group.m_items.size()) {
    // Every id once, each indexed: the copy's index is the source's.
    for (const CVxkData& item : group.m_items) m_items.push_back(item);
    m_index = group.m_index;
    return;
  }
  // Repeated ids fold into one item each, as Add folds them.
  m_index.Reserve(group.m_items.size());
  for (const CVxkData& item : group.m_items) Add(item);
}

CVxkDataGroup::CVxkDataGroup(CVxkDataGroup&& group) noexcept
    : m_items(std::move(group.m_items)),
      m_index(std::move(group.m_index)),
      m_bIndexed(group.m_bIndexed.load(std::memory_order_relaxed)) {
  group.RemoveAll();
}

CVxkDataGroup& CVxkDataGroup::operator=(CVxkDataGroup&& group) noexcept {
  if (this == &group) return *this;
  RemoveAll();
  m_items.swap(group.m_items);
  std::swap(m_index, group.m_index);
  m_bIndexed.store(group.m_bIndexed.load(std::memory_order_relaxed), std::memory_order_relaxed);
  group.m_bIndexed.store(false, std::memory_order_relaxed);
  return *this;
}

namespace {
// Guards the first build of a group's index against a second reader doing the same.
std::mutex& IndexBuildLock(const void* group) {
  static std::array<std::mutex, 16> locks;
  return locks[(reinterpret_cast<uintptr_t>(group) >> 6) % locks.size()];
}
}  // namespace

void CVxkDataGroup::BuildIndex() const {
  std::lock_guard<std::mutex> g(IndexBuildLock(this));
  if (m_bIndexed.load(std::memory_order_relaxed)) return;
  m_index.Reserve(m_items.size());
  for (size_t j = 0; j < m_items.size(); ++j) m_index.Set(m_items[j].m_nID, static_cast<int>(j));
  m_bIndexed.store(true, std::memory_order_release);
}

CVxkDataGroup::~CVxkDataGroup() = default;

void CVxkDataGroup::Append(CVxkData&& item) {
  if (m_items.size() == m_items.capacity()) {
    // `item` may be one of ours (a duplicate the index does not name): keep it safe
    // from the move to the larger array.
    CVxkData keep(std::move(item));
    m_items.reserve(Grown(m_items.size()));
    m_items.push_back(std::move(keep));
  } else {
    m_items.push_back(std::move(item));
  }
}

int CVxkDataGroup::Add(const CVxkData& item) {
  if (AppendsUnindexed(item.m_nID)) {
    Append(CVxkData(item));
    return GetSize();
  }
  Index();
  const int pos = m_index.Insert(item.m_nID, GetSize());
  if (pos >= 0)
    SetAt(pos, item);
  else
    Append(CVxkData(item));
  return GetSize();
}

int CVxkDataGroup::Add(CVxkData&& item) {
  // Those the copy reports on or refuses keep the copy's way.
  if (item.CopiesOddly()) return Add(static_cast<const CVxkData&>(item));
  if (AppendsUnindexed(item.m_nID)) {
    Append(std::move(item));
    return GetSize();
  }
  Index();
  const int pos = m_index.Insert(item.m_nID, GetSize());
  if (pos >= 0)
    m_items[static_cast<size_t>(pos)] = std::move(item);
  else
    Append(std::move(item));
  return GetSize();
}

// A scalar is set where it goes: no item is built only to be moved in.
#define VXDATA_ADD_SCALAR(CType, Setter)                                                 \
  int CVxkDataGroup::AddScalar(CType value, UINT id) {                                   \
    int pos = -1;                                                                        \
    if (!AppendsUnindexed(id)) {                                                         \
      Index();                                                                           \
      pos = m_index.Insert(id, GetSize());                                               \
    }                                                                                    \
    if (pos >= 0) {                                                                      \
      m_items[static_cast<size_t>(pos)].Setter(value);                                   \
    } else {                                                                             \
      if (m_items.size() == m_items.capacity()) m_items.reserve(Grown(m_items.size())); \
      m_items.emplace_back(value, id);                                                   \
    }                                                                                    \
    return GetSize();                                                                    \
  }
VXDATA_ADD_SCALAR(char, Set_char)
VXDATA_ADD_SCALAR(unsigned char, Set_BYTE)
VXDATA_ADD_SCALAR(short, Set_short)
VXDATA_ADD_SCALAR(unsigned short, Set_WORD)
VXDATA_ADD_SCALAR(int, Set_int)
VXDATA_ADD_SCALAR(unsigned int, Set_UINT)
VXDATA_ADD_SCALAR(long, Set_long)
VXDATA_ADD_SCALAR(unsigned long, Set_DWORD)
VXDATA_ADD_SCALAR(float, Set_float)
VXDATA_ADD_SCALAR(double, Set_double)
#undef VXDATA_ADD_SCALAR
int CVxkDataGroup::Add(const char* text, UINT id) { return Add(CVxkData(text, id)); }
int CVxkDataGroup::Add(const BYTE* bytes, WORD length, UINT id) { return Add(CVxkData(bytes, length, id)); }

int CVxkDataGroup::Add_DWORD(DWORD value, UINT id) { return Add(static_cast<unsigned long>(value), id); }

int CVxkDataGroup::Add(const CVxkDataGroup& group) {
  // By position, so that merging a group into itself is safe.
  for (int i = 0, n = group.GetSize(); i < n; ++i) {
    const CVxkData& item = group.m_items[static_cast<size_t>(i)];
    if (item.m_byType >= RD_char && item.m_byType <= RD_Buffer && item.m_nID != 0) Add(item);
  }
  return GetSize();
}

// One pass that ends as removing each matching item with RemoveAt would: removed ids
// are absent and every later item's index names its new position.
template <typename Pred>
void CVxkDataGroup::RemoveWhere(Pred remove) {
  // Ids in the unindexed order keep it with some taken out.
  const bool indexed = m_bIndexed.load(std::memory_order_relaxed);
  size_t keep = 0, first = m_items.size();
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (remove(m_items[i])) {
      if (indexed) m_index.Erase(m_items[i].m_nID);
      if (first == m_items.size()) first = i;
      continue;
    }
    if (keep != i) m_items[keep] = std::move(m_items[i]);
    ++keep;
  }
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(keep), m_items.end());
  if (indexed) Reindex(static_cast<int>(first));
}

CVxkDataGroup& CVxkDataGroup::operator-(const CVxkDataGroup& group) {
  if (this == &group) {
    RemoveAll();
    return *this;
  }
  // An id counts as in the other group when any of its items holds it, also an
  // earlier duplicate that the index no longer names.
  group.Index();
  const bool indexComplete = group.m_index.Size() == group.m_items.size();
  auto holds = [&](UINT id) {
    if (group.m_index.Find(id) >= 0) return true;
    if (indexComplete) return false;
    for (const auto& item : group.m_items)
      if (item.m_nID == id) return true;
    return false;
  };
  RemoveWhere([&](const CVxkData& item) { return holds(item.m_nID); });
  return *this;
}

CVxkData& CVxkDataGroup::operator[](UINT id) {
  const int pos = GetIndex(id);
  if (pos >= 0) return m_items[static_cast<size_t>(pos)];
  VXDATA_REPORT("NULL");
  // A write through an earlier miss must not show in this one.
  m_spare = CVxkData();
  return m_spare;
}

const CVxkData& CVxkDataGroup::operator[](UINT id) const {
  const int pos = GetIndex(id);
  if (pos >= 0) return m_items[static_cast<size_t>(pos)];
  VXDATA_REPORT("NULL");
  return EmptyItem();
}

const CVxkData& CVxkDataGroup::GetAt(int nIndex) const {
  if (!VX_WATCH_CHECK(kModule, (nIndex >= 0) && (nIndex < GetSize()))) return EmptyItem();
  return m_items[static_cast<size_t>(nIndex)];
}

UINT CVxkDataGroup::GetID(int nIndex) const {
  if (!VX_WATCH_CHECK(kModule, (nIndex >= 0) && (nIndex < GetSize()))) return 0xFFFFFFFFu;
  return m_items[static_cast<size_t>(nIndex)].m_nID;
}

void CVxkDataGroup::SetAt(int nIndex, const CVxkData& item) {
  if (!VX_WATCH_CHECK(kModule, (nIndex >= 0) && (nIndex < GetSize()))) return;
  Index();
  CVxkData& target = m_items[static_cast<size_t>(nIndex)];
  const UINT old = target.m_nID;
  target = item;
  if (target.m_nID != old) {
    // The earlier id no longer names this position.
    if (m_index.Find(old) == nIndex) m_index.Erase(old);
  }
  m_index.Set(target.m_nID, nIndex);
}

int CVxkDataGroup::GetIndex(UINT id) const {
  Index();
  return m_index.Find(id);
}

void CVxkDataGroup::Reindex(int from) {
  for (size_t j = static_cast<size_t>(from); j < m_items.size(); ++j) m_index.Set(m_items[j].m_nID, static_cast<int>(j));
}

int CVxkDataGroup::RemoveAt(int nIndex) {
  if (!VX_WATCH_CHECK(kModule, (nIndex >= 0) && (nIndex < GetSize()))) return -1;
  const bool indexed = m_bIndexed.load(std::memory_order_relaxed);
  if (indexed) m_index.Erase(m_items[static_cast<size_t>(nIndex)].m_nID);
  m_items.erase(m_items.begin() + nIndex);
  if (indexed) Reindex(nIndex);
  return GetSize();
}

int CVxkDataGroup::RemoveID(UINT id) {
  const int pos = GetIndex(id);
  if (pos < 0) {
    VXDATA_REPORT("NULL");
    return -1;
  }
  return RemoveAt(pos);
}

int CVxkDataGroup::RemoveByType(BYTE type) {
  RemoveWhere([type](const CVxkData& item) { return item.m_byType == type; });
  return GetSize();
}

int CVxkDataGroup::RemoveAll() {
  m_index.Clear();
  m_bIndexed.store(false, std::memory_order_relaxed);
  m_items.clear();
  return 1;
}

void CVxkDataGroup::Reserve(int count) {
  if (count <= 0) return;
  m_items.reserve(size_t(count));
  if (m_bIndexed.load(std::memory_order_relaxed)) m_index.Reserve(size_t(count));
}

void CVxkDataGroup::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The length first, then each item in one or two plain stores: a message is
    // written without a check per field.
    size_t length = sizeof(uint32_t);
    for (const auto& item : m_items) length += item.StoredLength();
    if (BYTE* at = ar.Take(length, sizeof(uint64_t))) {
      WriteLE32(at, static_cast<DWORD>(m_items.size()));
      at += sizeof(uint32_t);
      for (const auto& item : m_items) at = item.StoreAt(at);
      return;
    }
    // Not enough room in a fixed buffer: as much as fits, then failed.
    ar << static_cast<uint32_t>(m_items.size());
    for (const auto& item : m_items) item.Store(ar);
    return;
  }
  RemoveAll();
  uint32_t count = 0;
  if (!ar.Read(&count, sizeof count)) return;
  // Every item takes at least its 7-byte head: a larger count cannot be sound.
  if (count > ar.Remaining() / kMinArchiveItem) {
    ar.SetFailed();
    return;
  }
  m_items.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    CVxkData& item = m_items.emplace_back();
    size_t left = 0;
    const BYTE* p = ar.Peek(left);
    const BYTE type = left >= VXDATA_ARCHIVE_HEAD + sizeof(uint64_t) ? p[4] : 0;
    if (const size_t n = VxArchiveValueSize(type)) {
      // A number as the item's own read takes it, straight from the bytes (at least 8
      // follow the head, so the value is one load).
      uint64_t value;
      std::memcpy(&value, p + VXDATA_ARCHIVE_HEAD, sizeof value);
      if (n < sizeof value) value &= (uint64_t{1} << (8 * n)) - 1;
      item.m_nID = ReadLE32(p);
      item.m_byType = type;
      item.m_wLength = ReadLE16(p + 5);
      std::memcpy(item.m_hData.raw, &value, sizeof value);
      ar.Skip(VXDATA_ARCHIVE_HEAD + n);
    } else {
      item.Serialize(ar);
      if (ar.IsFailed()) {
        RemoveAll();
        return;
      }
    }
    // While the ids keep the order the index waits; from the first that does not, it is
    // kept. A repeated id keeps both items; the index names the later one.
    if (m_bIndexed.load(std::memory_order_relaxed)) {
      m_index.Set(item.m_nID, GetSize() - 1);
    } else if (!KeepsOrder(item.m_nID, i)) {
      m_index.Reserve(count);
      BuildIndex();
    }
  }
}

size_t CVxkDataGroup::ArchiveLength(const BYTE* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t count = ReadLE32(data);
  if (count > (size - 4) / kMinArchiveItem) return 0;
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t n = CVxkData::ArchiveLength(data + at, size - at);
    if (!n) return 0;
    at += n;
  }
  return at;
}

CArchive& CVxkDataGroup::operator<<(CArchive& ar) {
  Serialize(ar);
  return ar;
}

CArchive& CVxkDataGroup::operator>>(CArchive& ar) {
  Serialize(ar);
  return ar;
}

std::string CVxkDataGroup::FormatText(size_t limit) const {
  const int n = GetSize();
  std::string out =
      n >= kShownItems ? Printf("nSize=[%d]，数据太多，只显示前30笔\r\n", n) : Printf("nSize=[%d]\r\n", n);
  for (int i = 0; i < n && i < kShownItems && out.size() < limit; ++i) {
    out += m_items[static_cast<size_t>(i)].FormatLine();
    out += "\r\n";
  }
  return out;
}

int CVxkDataGroup::Format(char* text) const {
  if (!text) {
    VXDATA_REPORT("szText");
    return -1;
  }
  std::string all = FormatText(SIZE_MAX);
  std::memcpy(text, all.c_str(), all.size() + 1);
  return static_cast<int>(all.size());
}

int CVxkDataGroup::Format(char* text, int size) const {
  if (!text || size <= 0) {
    VXDATA_REPORT("szText");
    return -1;
  }
  return CopyOut(FormatText(static_cast<size_t>(size)), text, size);
}

void CVxkDataGroup::Trace() const { TraceText(FormatText(VXDATA_TEXT_BUFFER)); }

int CVxkDataGroup::GetSerializeData(BYTE* out, int size) const {
  if (!out || size <= 0) {
    if (!m_items.empty()) VXDATA_REPORT("NULL");
    return 0;
  }
  int used = 0;
  // An item that does not fit is left out; later, smaller ones may still fit.
  for (const auto& item : m_items) used += item.GetSerializeData(out + used, size - used);
  return used;
}

int CVxkDataGroup::SetSerializeData(const BYTE* in, int size) {
  if (!in || size <= 0) return 0;
  CVxkData scratch;
  int pos = 0;
  while (pos < size) {
    scratch.m_nID = 0;
    int step = scratch.SetSerializeData(in + pos, size - pos);
    if (step == 0) break;
    if (scratch.m_nID != 0) Add(std::move(scratch));
    pos += step;
  }
  return pos;
}
