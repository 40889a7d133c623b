#include <gtest/gtest.h>

#include "WarnJobs.h"
#include "WarnRecords.h"

namespace {

using Paths = std::vector<std::string>;

TEST(WarnRecords, SoundsOfOneAlarmStep) {
  const std::string f = "/opt/w/";
  struct Case {
    const char* code;
    const char* sound;
    Paths paths;
  } cases[] = {
      {"A7", "mains.wav",
       {f + "Number/device.wav", f + "Number/A.wav", f + "Number/7.wav", f + "sound/mains.wav"}},
      {"", "", {f + "Number/device.wav", f + "sound/"}},  // no code digits; an empty sound file still goes
      {"1/", "../../etc/x.wav", {f + "Number/device.wav", f + "Number/1.wav"}},  // nothing leaves the folders
      {"9", "sub\\x.wav", {f + "Number/device.wav", f + "Number/9.wav"}},
      {"机", "a.wav", {f + "Number/device.wav", f + "Number/机.wav", f + "sound/a.wav"}},  // one character
  };
  for (const Case& c : cases) EXPECT_EQ(WarnSoundPaths(f, c.code, c.sound), c.paths) << c.code;
}

TEST(WarnRecords, DeviceRecordFromItsMessage) {
  const UINT dev = 7;
  CVxkDataGroup g;
  g.Add(3001, VxSystemID(dev, MSGID_DEV_AREA));
  g.Add("127.0.0.21", VxSystemID(dev, MSGID_DEV_IP));
  g.Add(10, VxSystemID(dev, MSGID_DEV_TYPE));
  g.Add(42, VxSystemID(dev, MSGID_DEV_CODE));
  g.Add("UPS-7", VxSystemID(dev, MSGID_DEV_NAME));
  g.Add("other", VxSystemID(8, MSGID_DEV_NAME));  // another device's item
  g.Add(0, VxSystemID(dev, MSGID_DEV_ADD));
  tagWARN_DEVICE d = ReadWarnDevice(g, VxSystemID(dev, MSGID_DEV_ADD));
  EXPECT_EQ(d.ab_id, 7);
  EXPECT_EQ(d.ab_t_id, 10);
  EXPECT_EQ(d.a_id, 3001);
  EXPECT_EQ(d.ab_code, "42");
  EXPECT_EQ(d.ab_name, "UPS-7");
  EXPECT_EQ(d.ab_ip, "127.0.0.21");

  // Without code and name the record has them empty.
  CVxkDataGroup bare;
  bare.Add(1, VxSystemID(9, MSGID_DEV_TYPE));
  bare.Add(0, VxSystemID(9, MSGID_DEV_MODIFY));
  tagWARN_DEVICE b = ReadWarnDevice(bare, VxSystemID(9, MSGID_DEV_MODIFY));
  EXPECT_EQ(b.ab_id, 9);
  EXPECT_EQ(b.ab_t_id, 1);
  EXPECT_EQ(b.ab_code, "");
  EXPECT_EQ(b.ab_name, "");
}

TEST(WarnJobs, FieldsAreCutWithTheirZeroByte) {
  auto job = NewWarnJob<tagWARN_BP_JOB>();
  CopyWarnField(job->szMessage, std::string(40, 'x'));
  EXPECT_EQ(std::string(job->szMessage), std::string(31, 'x'));
  // 11 x "机" is 33 bytes: the cut at 31 keeps whole characters only.
  CopyWarnField(job->szMessage, "机机机机机机机机机机机");
  EXPECT_EQ(std::string(job->szMessage), "机机机机机机机机机机");
  CopyWarnField(job->szMessage, "ab");
  EXPECT_EQ(std::string(job->szMessage, 3), std::string("ab\0", 3));
  auto sms = NewWarnJob<tagWARN_SMS_JOB>();
  CopyWarnField(sms->szText, std::string(200, 'y'), kWarnSmsTextMax);
  EXPECT_EQ(std::strlen(sms->szText), 139u);
}

}  // namespace
