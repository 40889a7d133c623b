// Pictures of the dialog's six pages and of its three dialogs, in Chinese, filled as
// an installation fills them.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "ConfigRig.h"
#include "ReceiverDlg.h"
#include "VxTranslate/VxTranslate.h"
#include "WarnDefinePage.h"
#include "WarnEditDlg.h"
#include "WattloreTesting/Screenshot.h"

using namespace cfgtest;
using wtxconfig::Ctrl;

namespace {

const std::pair<const char*, const char*> kChinese[] = {
    {"System Setting...", "系统设置"},
    {"OK", "确定"},
    {"Cancel", "取消"},
    {"Reset", "恢复默认"},
    {"Basic Setting", "基本设置"},
    {"BP Pager", "寻呼"},
    {"SMS", "短信"},
    {"Voice Pager", "语音"},
    {"E-mail", "电子邮件"},
    {"Alarm Definition", "报警定义"},
    {"Enable Pop-Up Warnings", "允许弹出报警窗口"},
    {"Enable sound warning", "允许声音报警"},
    {"Enable NT messenger Warning", "允许网络消息报警"},
    {"Environmental parameter setting", "环境参数设置"},
    {"Normal temperature:", "正常温度:"},
    {"Normal humidity:", "正常湿度:"},
    {"Com port setting", "通讯端口设置"},
    {"Ambrel com port com:", "适配器通讯端口:"},
    {"Client com port com:", "客户端通讯端口:"},
    {"Client Management com port com:", "客户端管理通讯端口:"},
    {"Notice:The Client Management com port and the Client com port must be the same as the ports set in the "
     "network shutdown client program!",
     "注意:客户端管理端口和客户端端口必须与网络关机客户端程序中设置的端口相同!"},
    {"Enable BP Call Warning", "允许寻呼报警"},
    {"Pager port connected to:", "寻呼机连接端口:"},
    {"List of the warning receiver", "报警接收人列表"},
    {"Add", "增加"},
    {"Modify", "修改"},
    {"Delete", "删除"},
    {"Receiver Name", "接收人"},
    {"Pager Number", "寻呼号码"},
    {"Description", "描述"},
    {"Enable SMS warning", "允许短信报警"},
    {"Send SMS by GSM Modem:", "通过GSM模块发送短信:"},
    {"By internet SMS service provider", "通过互联网短信服务商"},
    {"GSM MODEM connected to:", "GSM模块连接端口:"},
    {"Baud Rate:", "波特率:"},
    {"SMS Center:", "短信中心:"},
    {"The default must be used", "使用默认短信中心"},
    {"SMS Getway:", "短信网关:"},
    {"User Name:", "用户名:"},
    {"Password:", "密码:"},
    {"Telephone Number", "电话号码"},
    {"Enable Voice Call Warning", "允许语音报警"},
    {"Enable E-mail warning", "允许电子邮件报警"},
    {"SMTP Server:", "SMTP服务器:"},
    {"Send Email Address:", "发件人地址:"},
    {"SMTP Authentication:", "SMTP身份验证:"},
    {"E-mail address", "电子邮件地址"},
    {"List of Warning", "报警列表"},
    {"Device types:", "设备类型:"},
    {"Modify warn desc", "修改报警描述"},
    {"Event name", "事件名称"},
    {"Alarm times", "报警次数"},
    {"Interval", "间隔"},
    {"Alarm Level", "报警级别"},
    {"Alarm enable", "报警启用"},
    {"Cancel alarm enable", "取消报警启用"},
    {"Alarm code", "报警代码"},
    {"Cancel alarm code", "取消报警代码"},
    {"Alarm external program", "报警外部程序"},
    {"Cancel alarm external program", "取消报警外部程序"},
    {"Use", "使用"},
    {"nonuse", "不使用"},
    {"Receiver name:", "接收人姓名:"},
    {"Description:", "描述:"},
    {"Add warning receiver", "增加报警接收人"},
    {"Telephone number:", "电话号码:"},
    {"Modify User Warning", "修改用户报警"},
    {"Basic information", "基本信息"},
    {"Alarm code (BP):", "报警代码(BP):"},
    {"Enable warning when alarmed", "报警时发出警告"},
    {"continuous alarm until the alarm had been canceled or affirmed", "连续报警直到报警被取消或确认"},
    {"alarm interval", "报警间隔"},
    {"minutes", "分钟"},
    {"Execute external program when alarmed:", "报警时执行外部程序:"},
    {"Open...", "打开..."},
    {"Give me some warning when alarm cancelled", "报警取消时发出警告"},
    {"Cancel alarm code (BP):", "取消报警代码(BP):"},
    {"Executing exterior program when cancelled alarm:", "报警取消时执行外部程序:"},
    {"Modify description of environment warn", "修改环境报警描述"},
    {"Event name:", "事件名称:"},
    {"Description when alarm:", "报警时描述:"},
    {"Description when cancelled alarm:", "取消报警时描述:"},
    {"Attention:The alarm description modification will be activated after restarting the system!",
     "注意:报警描述的修改在重新启动系统后生效!"},
    {"Mains failure", "市电故障"},
};

// Loads the Chinese texts, and the English ones back when it goes (one table per
// process).
class ChineseTexts {
 public:
  explicit ChineseTexts(const wtest::TempProgramFolder& folder) : folder_(folder) { Load(true); }
  ~ChineseTexts() { Load(false); }

 private:
  void Load(bool chinese) {
    std::string text;
    for (const auto& [key, value] : kChinese) text += std::string("|") + key + "||" + (chinese ? value : key) + "|\n";
    folder_.WriteFile("zz.lng", text);
    EXPECT_EQ(SetLocalLang("zz"), 1);
  }
  const wtest::TempProgramFolder& folder_;
};

}  // namespace

TEST_F(ConfigTest, Screenshots) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  ChineseTexts chinese(folder_);
  ASSERT_EQ(db.Execute("insert into t_userwarn (U_name, wt_id, uw_target, uw_memo) values "
                       "('张伟', 4, '12345678*01#', '机房值班'), ('李娜', 4, '87654321', '设备主管'),"
                       "('王强', 5, '13800138000', '夜班值班员'), ('刘洋', 5, '13900139000', '运维经理'),"
                       "('陈静', 6, 'chen.jing@example.invalid', '电源管理员'), ('赵磊', 6, 'zhao.lei@example.invalid', ''),"
                       "('孙丽', 7, '01088886666', '总值班室');"
                       "update t_warndefine set wd_name='市电故障', wd_propath='/opt/wattlore/scripts/停电通知.sh', "
                       "wd_programenable=1 where wd_index=1006;"
                       "update t_warndefine set wd_name='电池电压低' where wd_index=1005;"
                       "update t_warndefine set wd_name='UPS关机' where wd_index=1001;"
                       "update t_warndefine set wd_name='旁路运行' where wd_index=1003;"
                       "update t_warndefine set wd_name='过载', wd_enable=0 where wd_index=1004;"
                       "update t_warnclass set wcl_name='提示' where wcl_id=1;"
                       "update t_warnclass set wcl_name='警告' where wcl_id=2;"
                       "update t_warnclass set wcl_name='严重警告' where wcl_id=3;"
                       "update t_warnclass set wcl_name='报警' where wcl_id=4;"
                       "update t_ambrel_type set ab_t_name='单相UPS' where ab_t_id=1;"
                       "update t_ambrel_type set ab_t_name='三相UPS' where ab_t_id=10"),
            "");
  folder_.WriteFile("WattloreSE.ini", kFixtureIni);
  std::string ini = kFixtureIni;
  for (auto [from, to] : {std::pair{"IsBp=0", "IsBp=1"}, {"IsSms=0", "IsSms=1"}, {"ByGSM=1", "ByGSM=0"},
                          {"BpCom=1", "BpCom=1"}})
    ini.replace(ini.find(from), std::string(from).size(), to);
  folder_.WriteFile("WattloreSE.ini", ini);

  auto dlg = Open();
  ASSERT_NE(dlg->m_pWarnDefinePage, nullptr);
  const char* names[] = {"SysConfigDlg_Basic", "SysConfigDlg_Pager", "SysConfigDlg_SMS",
                         "SysConfigDlg_Voice", "SysConfigDlg_Email", "SysConfigDlg_AlarmDefinition"};
  for (int i = 0; i < 6; ++i) {
    dlg->m_tab->setCurrentIndex(i);
    EXPECT_TRUE(wtest::SaveScreenshot(*dlg, names[i])) << names[i];
  }

  CReceiverDlg receiver;
  receiver.Set(5, CReceiverDlg::MODE_ADD, GetTranslateText("Telephone number:"), "王强", "13800138000", "夜班值班员");
  receiver.OnInitDialog();
  EXPECT_TRUE(wtest::SaveScreenshot(receiver, "ReceiverDlg"));

  CWarnEditDlg edit;
  edit.m_pDB = &db_;
  edit.m_strName = "市电故障";
  edit.m_bEnable = 1;
  edit.m_bCancel = 1;
  edit.m_nFlags = 2;
  edit.m_nTimes = 3;
  edit.m_nInterval = 5;
  edit.m_nLevel = 4;
  edit.m_nAlarmCode = 101;
  edit.m_nCancelCode = 102;
  edit.m_strProPath = "/opt/wattlore/scripts/停电通知.sh";
  edit.OnInitDialog();
  EXPECT_TRUE(wtest::SaveScreenshot(edit, "WarnEditDlg"));

  CEnviWarnDescDlg desc;
  desc.m_strName = "漏水检测";
  desc.m_strWarn = "机房漏水报警";
  desc.m_strCancel = "机房漏水恢复";
  desc.OnInitDialog();
  desc.UpdateData(false);
  EXPECT_TRUE(wtest::SaveScreenshot(desc, "EnviWarnDescDlg"));
}
