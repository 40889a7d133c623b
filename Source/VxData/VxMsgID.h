// Codes of kind 0xF (DATA_KIND_SYSTEM) that the programs exchange on the local
// channels: bits 15..0 of a data id whose bits 31..20 name the device or area.
#pragma once

#include "VxPlatform/WinTypes.h"

enum : UINT {
  MSGID_LINK_STATE = 0x1005,  // int: 0 the adapter answered, 1 offline

  // A device record group: the fields, then one of the notices below.
  MSGID_DEV_IP = 0x1006,        // text: adapter address
  MSGID_DEV_TYPE = 0x1007,      // int: device type (ab_t_id)
  MSGID_DEV_PORT = 0x1008,      // int: adapter UDP port
  MSGID_DEV_INTERVAL = 0x1009,  // int: request interval in seconds
  MSGID_DEV_PWD = 0x100A,       // text: verify code
  MSGID_DEV_MAC = 0x100B,       // text: MAC
  MSGID_DEV_AREA = 0x100C,      // int: area number
  MSGID_DEV_ADD = 0x1015,
  MSGID_DEV_MODIFY = 0x1016,
  MSGID_DEV_DELETE = 0x1017,
  MSGID_AREA_DELETE = 0x101A,

  // What an adapter's announcement changed.
  MSGID_DEV_FOUND = 0x1011,  // int: 1 when the MAC was newly learnt, else 0
  MSGID_FOUND_IP = 0x1012,   // text: the address now held (empty: taken away)
  MSGID_FOUND_MAC = 0x1013,  // text: MAC

  MSGID_NET_PORT = 0x103F,  // new local UDP port of the adapter link
};
