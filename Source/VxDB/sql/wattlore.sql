-- The suite's database: every table, and the rows the suite needs to start.
--
-- Apply it to an empty database, or again to one made by an earlier version (the
-- servers of scripts/run and scripts/test-db get it at every start): what is there
-- stays; missing tables, columns, indexes and rows are added. The same script creates
-- the tables of a file database for the connection-string back-end: the server runs
-- what stands in "/*! ... */" (auto-increment keys, table options, skipping rows and
-- columns that are there already), the file database skips it as a comment, and an
-- "INTEGER ... PRIMARY KEY" column numbers its rows by itself there.
--
-- Every column has a default, so the statements of the suite that leave columns out
-- work in the server's strict mode. Date-time columns are server date-times: writers
-- use forms without leading zeros, readers order and compare them as times, and an
-- open alarm interval ends in the marker 0000-01-01 00:00:00 or 0001-01-01 00:00:00.
-- Table names keep their exact case.

-- Configuration ------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS t_ambrel_type (
  ab_t_id INT NOT NULL PRIMARY KEY,
  ab_t_name VARCHAR(100) NOT NULL DEFAULT '',
  ab_t_enable INT NOT NULL DEFAULT 0,
  ab_t_dllname VARCHAR(260) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Adapters (the monitored devices); ab_id 1..2999 is the device number of the data
-- identifiers. Rows are never deleted: ab_delflag marks a removed adapter.
CREATE TABLE IF NOT EXISTS t_ambrel (
  ab_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_name VARCHAR(100) NOT NULL DEFAULT '',
  ab_code INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  a_id INT NOT NULL DEFAULT 3000,
  ab_ip VARCHAR(64) NOT NULL DEFAULT '',
  ab_mac VARCHAR(17) NOT NULL DEFAULT '',
  ab_port INT NOT NULL DEFAULT 7001,
  ab_clock INT NOT NULL DEFAULT 0,
  ab_pwd VARCHAR(16) NOT NULL DEFAULT '',
  ab_savetime INT NOT NULL DEFAULT 0,
  ab_enable INT NOT NULL DEFAULT 0,
  ab_memo VARCHAR(255) NOT NULL DEFAULT '',
  ab_dischargetime DOUBLE NOT NULL DEFAULT 0,
  ab_measurement INT NOT NULL DEFAULT 0,
  ab_auto_ip INT NOT NULL DEFAULT 0,
  ab_crisis INT NOT NULL DEFAULT 0,
  ab_delflag INT NOT NULL DEFAULT 0,
  ab_updatetime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_ambrel_live ON t_ambrel (ab_delflag, ab_id);

-- Which device types (history tables) an adapter type feeds.
CREATE TABLE IF NOT EXISTS t_ambrel_manage (
  ab_t_id INT NOT NULL DEFAULT 0,
  dt_id INT NOT NULL DEFAULT 0,
  abm_index INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ab_t_id, dt_id)
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE IF NOT EXISTS t_devtype (
  dt_id INT NOT NULL PRIMARY KEY,
  dt_name VARCHAR(100) NOT NULL DEFAULT '',
  dt_historytable VARCHAR(64) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Areas: 3000 is the root ("All Devices"), the others 3001..4095.
CREATE TABLE IF NOT EXISTS t_area (
  a_id INT NOT NULL PRIMARY KEY,
  a_name VARCHAR(100) NOT NULL DEFAULT '',
  a_memo VARCHAR(255) NOT NULL DEFAULT '',
  a_index INT NOT NULL DEFAULT 0,
  a_preid INT NOT NULL DEFAULT 3000
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- The parameter dictionary; rows with p_cmdup 6 are the columns of the history
-- table of their dt_id, named by p_fieldname.
CREATE TABLE IF NOT EXISTS t_param (
  p_index INT NOT NULL PRIMARY KEY,
  p_id INT NOT NULL DEFAULT 0,
  p_cmdup INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  dt_id INT NOT NULL DEFAULT 0,
  ls_type INT NOT NULL DEFAULT 0,
  p_fieldname VARCHAR(64) NOT NULL DEFAULT '',
  p_fieldtype INT NOT NULL DEFAULT 0,
  p_fielddesc VARCHAR(100) NOT NULL DEFAULT '',
  p_unit VARCHAR(32) NOT NULL DEFAULT '',
  p_memo VARCHAR(255) NOT NULL DEFAULT '',
  p_adjustk DOUBLE NOT NULL DEFAULT 1,
  p_listshow INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_param_type ON t_param (ab_t_id, p_id);

CREATE TABLE IF NOT EXISTS t_listshowtype (
  ls_id INT NOT NULL PRIMARY KEY,
  ab_t_id INT NOT NULL DEFAULT 0,
  ls_name VARCHAR(100) NOT NULL DEFAULT '',
  ls_type INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE IF NOT EXISTS t_status (
  ab_t_id INT NOT NULL DEFAULT 0,
  p_id INT NOT NULL DEFAULT 0,
  s_value1 DOUBLE NOT NULL DEFAULT 0,
  s_mask INT NOT NULL DEFAULT 0,
  s_name VARCHAR(100) NOT NULL DEFAULT '',
  s_level INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_status_param ON t_status (ab_t_id, p_id);

CREATE TABLE IF NOT EXISTS t_devsignalparam (
  s_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_id INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  wd_id INT NOT NULL DEFAULT 0,
  p_id INT NOT NULL DEFAULT 0,
  s_use INT NOT NULL DEFAULT 0,
  s_way INT NOT NULL DEFAULT 0,
  s_type INT NOT NULL DEFAULT 0,
  s_name VARCHAR(100) NOT NULL DEFAULT '',
  s_warn VARCHAR(255) NOT NULL DEFAULT '',
  s_cancelwarn VARCHAR(255) NOT NULL DEFAULT '',
  s_warnbmp VARCHAR(260) NOT NULL DEFAULT '',
  s_cancelbmp VARCHAR(260) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_devsignalparam_dev ON t_devsignalparam (ab_id);

CREATE TABLE IF NOT EXISTS t_devenviparam (
  ab_id INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  p_id INT NOT NULL DEFAULT 0,
  p_fielddesc VARCHAR(100) NOT NULL DEFAULT '',
  p_unit VARCHAR(32) NOT NULL DEFAULT '',
  p_use INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE IF NOT EXISTS t_devenvistatus (
  ab_id INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  p_id INT NOT NULL DEFAULT 0,
  s_use INT NOT NULL DEFAULT 0,
  s_name VARCHAR(100) NOT NULL DEFAULT '',
  s_warn VARCHAR(255) NOT NULL DEFAULT '',
  s_cancelwarn VARCHAR(255) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE IF NOT EXISTS t_DevRelayDesc (
  ab_id INT NOT NULL DEFAULT 0,
  r_id INT NOT NULL DEFAULT 0,
  r_use INT NOT NULL DEFAULT 0,
  r_fielddesc VARCHAR(100) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE IF NOT EXISTS t_devPowerSwitch (
  ab_id INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  p_way INT NOT NULL DEFAULT 0,
  p_id INT NOT NULL DEFAULT 0,
  p_use INT NOT NULL DEFAULT 0,
  p_fielddesc VARCHAR(100) NOT NULL DEFAULT '',
  p_type INT NOT NULL DEFAULT 0,
  th_id INT NOT NULL DEFAULT 0,
  p_command INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Alarm classes (levels): 2 and 3 warnings, 4 alarm; wcl_color is a COLORREF.
CREATE TABLE IF NOT EXISTS t_warnclass (
  wcl_id INT NOT NULL PRIMARY KEY,
  wcl_name VARCHAR(64) NOT NULL DEFAULT '',
  wcl_color INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE IF NOT EXISTS t_warndefine (
  wd_index INT NOT NULL PRIMARY KEY,
  wd_id INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  dt_id INT NOT NULL DEFAULT 0,
  wd_name VARCHAR(100) NOT NULL DEFAULT '',
  wd_cancelname VARCHAR(100) NOT NULL DEFAULT '',
  wd_level INT NOT NULL DEFAULT 0,
  wd_cancellevel INT NOT NULL DEFAULT 0,
  wd_enable INT NOT NULL DEFAULT 0,
  wd_cancelenable INT NOT NULL DEFAULT 0,
  wd_programenable INT NOT NULL DEFAULT 0,
  wd_cancelproenable INT NOT NULL DEFAULT 0,
  wd_warncontent VARCHAR(255) NOT NULL DEFAULT '',
  wd_warncontent2 VARCHAR(255) NOT NULL DEFAULT '',
  wd_bpwarn INT NOT NULL DEFAULT 0,
  wd_bpcancelwarn INT NOT NULL DEFAULT 0,
  wd_soundfile VARCHAR(260) NOT NULL DEFAULT '',
  wd_soundfile2 VARCHAR(260) NOT NULL DEFAULT '',
  wd_propath VARCHAR(260) NOT NULL DEFAULT '',
  wd_propath2 VARCHAR(260) NOT NULL DEFAULT '',
  wd_warntime INT NOT NULL DEFAULT 0,
  wd_spacetime INT NOT NULL DEFAULT 0,
  wd_confirm INT NOT NULL DEFAULT 0,
  wd_continue INT NOT NULL DEFAULT 0,
  wd_delay INT NOT NULL DEFAULT 0,
  wd_warnfirst INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_warndefine_type ON t_warndefine (ab_t_id, wd_id);
-- The event lists join their rows to the definitions by wd_id.
CREATE INDEX IF NOT EXISTS ix_warndefine_id ON t_warndefine (wd_id, ab_t_id);

CREATE TABLE IF NOT EXISTS t_warncond (
  wd_id INT NOT NULL DEFAULT 0,
  p_index INT NOT NULL DEFAULT 0,
  wc_mask INT NOT NULL DEFAULT 0,
  wc_value1 DOUBLE NOT NULL DEFAULT 0,
  wc_value2 DOUBLE NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_warncond_define ON t_warncond (wd_id);

-- Alarm receivers; wt_id 4 pager, 5 SMS, 6 e-mail, 7 voice.
CREATE TABLE IF NOT EXISTS t_userwarn (
  uw_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  U_name VARCHAR(100) NOT NULL DEFAULT '',
  wt_id INT NOT NULL DEFAULT 0,
  uw_target VARCHAR(255) NOT NULL DEFAULT '',
  uw_memo VARCHAR(255) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Operators; u_password holds the 32 lower-case hex digits of the password digest.
CREATE TABLE IF NOT EXISTS t_user (
  u_id INT NOT NULL PRIMARY KEY,
  u_name VARCHAR(64) NOT NULL DEFAULT '',
  u_password VARCHAR(64) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Records --------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS t_systemlog (
  sl_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  sl_objectid INT NOT NULL DEFAULT 0,
  u_id INT NOT NULL DEFAULT 0,
  sl_occurtime DATETIME NULL DEFAULT NULL,
  sl_memo VARCHAR(1000) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_systemlog_object ON t_systemlog (sl_objectid);

CREATE TABLE IF NOT EXISTS t_eventlist (
  el_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_id INT NOT NULL DEFAULT 0,
  wd_id INT NOT NULL DEFAULT 0,
  el_time DATETIME NULL DEFAULT NULL,
  el_value INT NOT NULL DEFAULT 0,
  el_isaffirm INT NOT NULL DEFAULT 0,
  u_id INT NOT NULL DEFAULT 0,
  el_affirmtime DATETIME NULL DEFAULT NULL,
  el_memo VARCHAR(1000) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_eventlist_dev ON t_eventlist (ab_id, el_time);
CREATE INDEX IF NOT EXISTS ix_eventlist_time ON t_eventlist (el_time);

-- Alarm intervals; an open one ends in a marker (see above).
CREATE TABLE IF NOT EXISTS t_warnevent (
  we_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  wd_id INT NOT NULL DEFAULT 0,
  ab_id INT NOT NULL DEFAULT 0,
  we_occurtime DATETIME NULL DEFAULT NULL,
  we_canceltime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_warnevent_dev ON t_warnevent (ab_id, wd_id);

CREATE TABLE IF NOT EXISTS t_warnevent_ac (
  we_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  wd_id INT NOT NULL DEFAULT 0,
  ab_id INT NOT NULL DEFAULT 0,
  we_occurtime DATETIME NULL DEFAULT NULL,
  we_canceltime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_warnevent_ac_dev ON t_warnevent_ac (ab_id, wd_id);

-- History: one table per device type (t_devtype.dt_historytable) with one numeric
-- column per parameter of the type; the columns of the seeded dictionary follow it
-- below.
CREATE TABLE IF NOT EXISTS t_ups_history (
  h_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_ups_history_dev ON t_ups_history (ab_id, h_datetime);
-- The newest row of a device is the one with the largest h_id.
CREATE INDEX IF NOT EXISTS ix_ups_history_row ON t_ups_history (ab_id, h_id);

CREATE TABLE IF NOT EXISTS t_ups3_history (
  h_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_ups3_history_dev ON t_ups3_history (ab_id, h_datetime);
CREATE INDEX IF NOT EXISTS ix_ups3_history_row ON t_ups3_history (ab_id, h_id);

CREATE TABLE IF NOT EXISTS t_batterymonitor_history (
  h_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_batterymonitor_history_dev ON t_batterymonitor_history (ab_id, h_datetime);
CREATE INDEX IF NOT EXISTS ix_batterymonitor_history_row ON t_batterymonitor_history (ab_id, h_id);

-- Per-battery rows of battery monitors (BTemp and the others as stored, x100).
CREATE TABLE IF NOT EXISTS t_battery_history (
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL,
  batterynumber INT NOT NULL DEFAULT 0,
  BVol INT NULL DEFAULT NULL,
  BCur INT NULL DEFAULT NULL,
  BTemp INT NULL DEFAULT NULL,
  BCurAbnormity INT NULL DEFAULT NULL,
  BTempAbnormity INT NULL DEFAULT NULL,
  BVolLower INT NULL DEFAULT NULL,
  BVolAbnormity INT NULL DEFAULT NULL,
  BInjure INT NULL DEFAULT NULL,
  BCommStatus INT NULL DEFAULT NULL,
  BCurSign INT NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_battery_history_dev ON t_battery_history (ab_id, h_datetime);

-- Per-switch rows of single-phase UPS adapters; the switch parameters add columns.
CREATE TABLE IF NOT EXISTS t_power_switch_history (
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL,
  powernumber INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_power_switch_history_dev ON t_power_switch_history (ab_id, h_datetime);

CREATE TABLE IF NOT EXISTS t_ups_ammeter_history (
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL,
  AmmeterNum INT NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX IF NOT EXISTS ix_ups_ammeter_history_dev ON t_ups_ammeter_history (ab_id, h_datetime);

-- Rows the suite needs to start ------------------------------------------------------

INSERT /*! IGNORE */ INTO t_ambrel_type (ab_t_id, ab_t_name, ab_t_enable, ab_t_dllname) VALUES
  (1, 'UPS', 1, 'Wtx_UPS.dll'),
  (10, 'Three-phase UPS', 1, 'Wtx_ThreeUPS.dll'),
  (12, 'Battery monitor', 1, 'Wtx_Battery.dll');

INSERT /*! IGNORE */ INTO t_devtype (dt_id, dt_name, dt_historytable) VALUES
  (1, 'UPS', 't_ups_history'),
  (10, 'Three-phase UPS', 't_ups3_history'),
  (12, 'Battery monitor', 't_batterymonitor_history');

INSERT /*! IGNORE */ INTO t_ambrel_manage (ab_t_id, dt_id, abm_index) VALUES
  (1, 1, 1),
  (10, 10, 2),
  (12, 12, 3);

INSERT /*! IGNORE */ INTO t_area (a_id, a_name, a_memo, a_index, a_preid) VALUES
  (3000, 'All Devices', '', 0, 0);

-- Colours: green, yellow, orange, red.
INSERT /*! IGNORE */ INTO t_warnclass (wcl_id, wcl_name, wcl_color) VALUES
  (1, 'Information', 32768),
  (2, 'Warning', 65535),
  (3, 'Serious warning', 33023),
  (4, 'Alarm', 255);

-- The administrator. No password is built in: an empty digest matches no password,
-- so nobody can log in until the installation sets one (scripts/run does).
INSERT /*! IGNORE */ INTO t_user (u_id, u_name, u_password) VALUES
  (1, 'admin', '');

-- The installation's configuration --------------------------------------------------
--
-- The parameter dictionary of each adapter type, the history columns it makes, the
-- status texts and list groups of the device pages, and a starter set of alarm
-- definitions. Operators change these rows through the configuration pages; applying
-- the script again leaves changed rows as they are.
--
-- Raw values are the adapters' integers; a page shows raw value x p_adjustk. Measured
-- quantities travel in hundredths of their unit (p_adjustk 0.01), state words as 1
-- active / 0 normal. p_fieldtype 7 marks a scaled number, 3 an integer or state.
-- our choice: the keys (p_index from 1001 for type 1, 2001 for type 10, 3001 for type
-- 12, 4001 for every type; wd_index 1000, 2000 or 3000 + wd_id for types 1, 10 and 12),
-- the column names and the texts.

-- Single-phase UPS (type 1): ratings (kind 5), measurements and state words (kind 6),
-- the sixteen inputs of a signal board.
INSERT /*! IGNORE */ INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype,
                                   p_fielddesc, p_unit, p_adjustk, p_listshow) VALUES
  (1001, 1, 5, 1, 1, 0, '', 0, 'Manufacturer', '', 1, 0),
  (1002, 2, 5, 1, 1, 0, '', 0, 'Model', '', 1, 0),
  (1003, 3, 5, 1, 1, 0, '', 0, 'Version', '', 1, 0),
  (1004, 4, 5, 1, 1, 0, '', 0, 'Rated voltage', 'V', 1, 0),
  (1005, 5, 5, 1, 1, 0, '', 0, 'Rated current', 'A', 1, 0),
  (1006, 6, 5, 1, 1, 0, '', 0, 'Rated battery voltage', 'V', 1, 0),
  (1007, 7, 5, 1, 1, 0, '', 0, 'Rated frequency', 'Hz', 1, 0),
  (1008, 1, 6, 1, 1, 1, 'InputVoltage', 7, 'Input voltage', 'V', 0.01, 1),
  (1009, 3, 6, 1, 1, 1, 'OutputVoltage', 7, 'Output voltage', 'V', 0.01, 1),
  (1010, 4, 6, 1, 1, 1, 'OutputLoad', 7, 'Output load', '%', 0.01, 1),
  (1011, 5, 6, 1, 1, 1, 'Frequency', 7, 'Frequency', 'Hz', 0.01, 1),
  (1012, 6, 6, 1, 1, 2, 'BatteryVoltage', 7, 'Battery voltage', 'V', 0.01, 1),
  (1013, 7, 6, 1, 1, 2, 'UpsTemperature', 7, 'UPS temperature', 'C', 0.01, 1),
  (1014, 8, 6, 1, 1, 2, 'BatteryCapacity', 7, 'Battery capacity', '%', 0.01, 1),
  (1015, 12, 6, 1, 1, 2, 'BatteryTotalVoltage', 7, 'Battery total voltage', 'V', 0.01, 1),
  (1016, 125, 6, 1, 1, 3, 'EnvTemperature2', 7, 'Environment temperature 2', 'C', 0.01, 1),
  (1017, 126, 6, 1, 1, 3, 'EnvHumidity2', 7, 'Environment humidity 2', '%', 0.01, 1),
  (1018, 127, 6, 1, 1, 3, 'EnvTemperature1', 7, 'Environment temperature 1', 'C', 0.01, 1),
  (1019, 128, 6, 1, 1, 3, 'EnvHumidity1', 7, 'Environment humidity 1', '%', 0.01, 1),
  (1020, 32769, 6, 1, 1, 4, 'UpsOff', 3, 'UPS shut down', '', 1, 1),
  (1021, 32770, 6, 1, 1, 4, 'SelfTest', 3, 'Self-test', '', 1, 1),
  (1022, 32771, 6, 1, 1, 4, 'UpsType', 3, 'UPS type', '', 1, 1),
  (1023, 32772, 6, 1, 1, 4, 'UpsFault', 3, 'UPS fault', '', 1, 1),
  (1024, 32773, 6, 1, 1, 4, 'OnBypass', 3, 'Bypass', '', 1, 1),
  (1025, 32774, 6, 1, 1, 4, 'BatteryLow', 3, 'Battery voltage low', '', 1, 1),
  (1026, 32775, 6, 1, 1, 4, 'MainsFailure', 3, 'Mains failure', '', 1, 1),
  (1027, 32799, 6, 1, 1, 4, 'UpsLost', 3, 'Device connection', '', 1, 1),
  (1028, 36767, 6, 1, 1, 4, 'SignalBoard', 3, 'Signal board', '', 1, 1),
  (1029, 36736, 6, 1, 1, 7, 'SignalInput1', 3, 'Signal input 1', '', 1, 1),
  (1030, 36737, 6, 1, 1, 7, 'SignalInput2', 3, 'Signal input 2', '', 1, 1),
  (1031, 36738, 6, 1, 1, 7, 'SignalInput3', 3, 'Signal input 3', '', 1, 1),
  (1032, 36739, 6, 1, 1, 7, 'SignalInput4', 3, 'Signal input 4', '', 1, 1),
  (1033, 36740, 6, 1, 1, 7, 'SignalInput5', 3, 'Signal input 5', '', 1, 1),
  (1034, 36741, 6, 1, 1, 7, 'SignalInput6', 3, 'Signal input 6', '', 1, 1),
  (1035, 36742, 6, 1, 1, 7, 'SignalInput7', 3, 'Signal input 7', '', 1, 1),
  (1036, 36743, 6, 1, 1, 7, 'SignalInput8', 3, 'Signal input 8', '', 1, 1),
  (1037, 36744, 6, 1, 1, 7, 'SignalInput9', 3, 'Signal input 9', '', 1, 1),
  (1038, 36745, 6, 1, 1, 7, 'SignalInput10', 3, 'Signal input 10', '', 1, 1),
  (1039, 36746, 6, 1, 1, 7, 'SignalInput11', 3, 'Signal input 11', '', 1, 1),
  (1040, 36747, 6, 1, 1, 7, 'SignalInput12', 3, 'Signal input 12', '', 1, 1),
  (1041, 36748, 6, 1, 1, 7, 'SignalInput13', 3, 'Signal input 13', '', 1, 1),
  (1042, 36749, 6, 1, 1, 7, 'SignalInput14', 3, 'Signal input 14', '', 1, 1),
  (1043, 36750, 6, 1, 1, 7, 'SignalInput15', 3, 'Signal input 15', '', 1, 1),
  (1044, 36751, 6, 1, 1, 7, 'SignalInput16', 3, 'Signal input 16', '', 1, 1);

-- Three-phase UPS (type 10). our choice: the same hundredths as the single-phase type.
INSERT /*! IGNORE */ INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype,
                                   p_fielddesc, p_unit, p_adjustk, p_listshow) VALUES
  (2001, 28, 6, 10, 10, 2, 'BatteryCapacity', 7, 'Battery capacity', '%', 0.01, 0),
  (2002, 29, 6, 10, 10, 2, 'BatteryVoltage', 7, 'Battery total voltage', 'V', 0.01, 0),
  (2003, 30, 6, 10, 10, 2, 'BatteryCurrent', 7, 'Battery current', 'A', 0.01, 0),
  (2004, 31, 6, 10, 10, 2, 'UpsTemperature', 7, 'Temperature', 'C', 0.01, 0),
  (2005, 33, 6, 10, 10, 1, 'InputPhases', 3, 'Input phases', '', 1, 0),
  (2006, 35, 6, 10, 10, 1, 'InputVoltageA', 7, 'Input voltage A', 'V', 0.01, 0),
  (2007, 36, 6, 10, 10, 1, 'InputCurrentA', 7, 'Input current A', 'A', 0.01, 0),
  (2008, 39, 6, 10, 10, 1, 'InputVoltageB', 7, 'Input voltage B', 'V', 0.01, 0),
  (2009, 40, 6, 10, 10, 1, 'InputCurrentB', 7, 'Input current B', 'A', 0.01, 0),
  (2010, 43, 6, 10, 10, 1, 'InputVoltageC', 7, 'Input voltage C', 'V', 0.01, 0),
  (2011, 44, 6, 10, 10, 1, 'InputCurrentC', 7, 'Input current C', 'A', 0.01, 0),
  (2012, 46, 6, 10, 10, 4, 'OutputSource', 3, 'Output source', '', 1, 0),
  (2013, 47, 6, 10, 10, 1, 'OutputFrequency', 7, 'Output frequency', 'Hz', 0.01, 0),
  (2014, 48, 6, 10, 10, 1, 'OutputPhases', 3, 'Output phases', '', 1, 0),
  (2015, 49, 6, 10, 10, 1, 'OutputVoltageA', 7, 'Output voltage A', 'V', 0.01, 0),
  (2016, 52, 6, 10, 10, 1, 'OutputLoadA', 7, 'Output load A', '%', 0.01, 0),
  (2017, 53, 6, 10, 10, 1, 'OutputVoltageB', 7, 'Output voltage B', 'V', 0.01, 0),
  (2018, 56, 6, 10, 10, 1, 'OutputLoadB', 7, 'Output load B', '%', 0.01, 0),
  (2019, 57, 6, 10, 10, 1, 'OutputVoltageC', 7, 'Output voltage C', 'V', 0.01, 0),
  (2020, 60, 6, 10, 10, 1, 'OutputLoadC', 7, 'Output load C', '%', 0.01, 0),
  (2021, 77, 6, 10, 10, 4, 'Synchronous', 3, 'Bypass synchronisation', '', 1, 0),
  (2022, 125, 6, 10, 10, 3, 'EnvTemperature2', 7, 'Environment temperature 2', 'C', 0.01, 0),
  (2023, 126, 6, 10, 10, 3, 'EnvHumidity2', 7, 'Environment humidity 2', '%', 0.01, 0),
  (2024, 127, 6, 10, 10, 3, 'EnvTemperature1', 7, 'Environment temperature 1', 'C', 0.01, 0),
  (2025, 128, 6, 10, 10, 3, 'EnvHumidity1', 7, 'Environment humidity 1', '%', 0.01, 0),
  (2026, 32784, 6, 10, 10, 4, 'OverTemperature', 3, 'Over temperature', '', 1, 0),
  (2027, 32785, 6, 10, 10, 4, 'InputBad', 3, 'Input bad', '', 1, 0),
  (2028, 32786, 6, 10, 10, 4, 'OutputBad', 3, 'Output bad', '', 1, 0),
  (2029, 32787, 6, 10, 10, 4, 'Overload', 3, 'Overload', '', 1, 0),
  (2030, 32788, 6, 10, 10, 4, 'BypassBad', 3, 'Bypass bad', '', 1, 0),
  (2031, 32789, 6, 10, 10, 4, 'OutputOff', 3, 'Output off', '', 1, 0),
  (2032, 32790, 6, 10, 10, 4, 'UpsOff', 3, 'UPS shut down', '', 1, 0),
  (2033, 32791, 6, 10, 10, 4, 'ChargerFailure', 3, 'Charger failure', '', 1, 0),
  (2034, 32792, 6, 10, 10, 4, 'SystemOff', 3, 'System off', '', 1, 0),
  (2035, 32795, 6, 10, 10, 4, 'GeneralFault', 3, 'General fault', '', 1, 0),
  (2036, 32797, 6, 10, 10, 4, 'ShutdownPending', 3, 'Shutdown pending', '', 1, 0),
  (2037, 32798, 6, 10, 10, 4, 'ShutdownImminent', 3, 'Shutdown imminent', '', 1, 0),
  (2038, 32799, 6, 10, 10, 4, 'UpsLost', 3, 'Device connection', '', 1, 0),
  (2039, 32800, 6, 10, 10, 4, 'BatteryFailure', 3, 'Battery failure', '', 1, 0),
  (2040, 32801, 6, 10, 10, 4, 'BatteryLow', 3, 'Battery voltage low', '', 1, 0),
  (2041, 32802, 6, 10, 10, 4, 'OnBypass', 3, 'Bypass in use', '', 1, 0),
  (2042, 32804, 6, 10, 10, 4, 'BatteryTest', 3, 'Battery test', '', 1, 0),
  (2043, 36767, 6, 10, 10, 4, 'SignalBoard', 3, 'Signal board', '', 1, 0),
  (2044, 36736, 6, 10, 10, 7, 'SignalInput1', 3, 'Signal input 1', '', 1, 0),
  (2045, 36737, 6, 10, 10, 7, 'SignalInput2', 3, 'Signal input 2', '', 1, 0),
  (2046, 36738, 6, 10, 10, 7, 'SignalInput3', 3, 'Signal input 3', '', 1, 0),
  (2047, 36739, 6, 10, 10, 7, 'SignalInput4', 3, 'Signal input 4', '', 1, 0),
  (2048, 36740, 6, 10, 10, 7, 'SignalInput5', 3, 'Signal input 5', '', 1, 0),
  (2049, 36741, 6, 10, 10, 7, 'SignalInput6', 3, 'Signal input 6', '', 1, 0),
  (2050, 36742, 6, 10, 10, 7, 'SignalInput7', 3, 'Signal input 7', '', 1, 0),
  (2051, 36743, 6, 10, 10, 7, 'SignalInput8', 3, 'Signal input 8', '', 1, 0),
  (2052, 36744, 6, 10, 10, 7, 'SignalInput9', 3, 'Signal input 9', '', 1, 0),
  (2053, 36745, 6, 10, 10, 7, 'SignalInput10', 3, 'Signal input 10', '', 1, 0),
  (2054, 36746, 6, 10, 10, 7, 'SignalInput11', 3, 'Signal input 11', '', 1, 0),
  (2055, 36747, 6, 10, 10, 7, 'SignalInput12', 3, 'Signal input 12', '', 1, 0),
  (2056, 36748, 6, 10, 10, 7, 'SignalInput13', 3, 'Signal input 13', '', 1, 0),
  (2057, 36749, 6, 10, 10, 7, 'SignalInput14', 3, 'Signal input 14', '', 1, 0),
  (2058, 36750, 6, 10, 10, 7, 'SignalInput15', 3, 'Signal input 15', '', 1, 0),
  (2059, 36751, 6, 10, 10, 7, 'SignalInput16', 3, 'Signal input 16', '', 1, 0);

-- Battery monitor (type 12). our choice: the ids. The bank's values go to its history
-- table; battery n's voltage, current and temperature are 129 + 3(n-1) .. 131 + 3(n-1),
-- its seven status words 0x8080 + 8(n-1) .. 0x8086 + 8(n-1), and become row n of
-- t_battery_history. BatteryCount is the number of batteries x 100. our choice: a bank
-- of up to 16 batteries; a larger bank adds rows here.
INSERT /*! IGNORE */ INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype,
                                   p_fielddesc, p_unit, p_adjustk, p_listshow) VALUES
  (3001, 1, 6, 12, 12, 1, 'TotalVoltage', 7, 'Total voltage', 'V', 0.01, 0),
  (3002, 2, 6, 12, 12, 1, 'TotalCurrent', 7, 'Total current', 'A', 0.01, 0),
  (3003, 4, 6, 12, 12, 1, 'BatteryCount', 7, 'Battery count', '', 0.01, 0),
  (3004, 129, 6, 12, 12, 2, 'BVol1', 7, 'Battery 1 voltage', 'V', 0.01, 0),
  (3005, 130, 6, 12, 12, 2, 'BCur1', 7, 'Battery 1 current', 'A', 0.01, 0),
  (3006, 131, 6, 12, 12, 2, 'BTemp1', 7, 'Battery 1 temperature', 'C', 0.01, 0),
  (3007, 32896, 6, 12, 12, 3, 'BCurAbnormity1', 3, 'Battery 1 current status', '', 1, 0),
  (3008, 32897, 6, 12, 12, 3, 'BTempAbnormity1', 3, 'Battery 1 temperature status', '', 1, 0),
  (3009, 32898, 6, 12, 12, 3, 'BVolLower1', 3, 'Battery 1 voltage low', '', 1, 0),
  (3010, 32899, 6, 12, 12, 3, 'BVolAbnormity1', 3, 'Battery 1 voltage status', '', 1, 0),
  (3011, 32900, 6, 12, 12, 3, 'BInjure1', 3, 'Battery 1 bad status', '', 1, 0),
  (3012, 32901, 6, 12, 12, 3, 'BCommStatus1', 3, 'Battery 1 network status', '', 1, 0),
  (3013, 32902, 6, 12, 12, 3, 'BCurSign1', 3, 'Battery 1 current direction', '', 1, 0),
  (3014, 132, 6, 12, 12, 2, 'BVol2', 7, 'Battery 2 voltage', 'V', 0.01, 0),
  (3015, 133, 6, 12, 12, 2, 'BCur2', 7, 'Battery 2 current', 'A', 0.01, 0),
  (3016, 134, 6, 12, 12, 2, 'BTemp2', 7, 'Battery 2 temperature', 'C', 0.01, 0),
  (3017, 32904, 6, 12, 12, 3, 'BCurAbnormity2', 3, 'Battery 2 current status', '', 1, 0),
  (3018, 32905, 6, 12, 12, 3, 'BTempAbnormity2', 3, 'Battery 2 temperature status', '', 1, 0),
  (3019, 32906, 6, 12, 12, 3, 'BVolLower2', 3, 'Battery 2 voltage low', '', 1, 0),
  (3020, 32907, 6, 12, 12, 3, 'BVolAbnormity2', 3, 'Battery 2 voltage status', '', 1, 0),
  (3021, 32908, 6, 12, 12, 3, 'BInjure2', 3, 'Battery 2 bad status', '', 1, 0),
  (3022, 32909, 6, 12, 12, 3, 'BCommStatus2', 3, 'Battery 2 network status', '', 1, 0),
  (3023, 32910, 6, 12, 12, 3, 'BCurSign2', 3, 'Battery 2 current direction', '', 1, 0),
  (3024, 135, 6, 12, 12, 2, 'BVol3', 7, 'Battery 3 voltage', 'V', 0.01, 0),
  (3025, 136, 6, 12, 12, 2, 'BCur3', 7, 'Battery 3 current', 'A', 0.01, 0),
  (3026, 137, 6, 12, 12, 2, 'BTemp3', 7, 'Battery 3 temperature', 'C', 0.01, 0),
  (3027, 32912, 6, 12, 12, 3, 'BCurAbnormity3', 3, 'Battery 3 current status', '', 1, 0),
  (3028, 32913, 6, 12, 12, 3, 'BTempAbnormity3', 3, 'Battery 3 temperature status', '', 1, 0),
  (3029, 32914, 6, 12, 12, 3, 'BVolLower3', 3, 'Battery 3 voltage low', '', 1, 0),
  (3030, 32915, 6, 12, 12, 3, 'BVolAbnormity3', 3, 'Battery 3 voltage status', '', 1, 0),
  (3031, 32916, 6, 12, 12, 3, 'BInjure3', 3, 'Battery 3 bad status', '', 1, 0),
  (3032, 32917, 6, 12, 12, 3, 'BCommStatus3', 3, 'Battery 3 network status', '', 1, 0),
  (3033, 32918, 6, 12, 12, 3, 'BCurSign3', 3, 'Battery 3 current direction', '', 1, 0),
  (3034, 138, 6, 12, 12, 2, 'BVol4', 7, 'Battery 4 voltage', 'V', 0.01, 0),
  (3035, 139, 6, 12, 12, 2, 'BCur4', 7, 'Battery 4 current', 'A', 0.01, 0),
  (3036, 140, 6, 12, 12, 2, 'BTemp4', 7, 'Battery 4 temperature', 'C', 0.01, 0),
  (3037, 32920, 6, 12, 12, 3, 'BCurAbnormity4', 3, 'Battery 4 current status', '', 1, 0),
  (3038, 32921, 6, 12, 12, 3, 'BTempAbnormity4', 3, 'Battery 4 temperature status', '', 1, 0),
  (3039, 32922, 6, 12, 12, 3, 'BVolLower4', 3, 'Battery 4 voltage low', '', 1, 0),
  (3040, 32923, 6, 12, 12, 3, 'BVolAbnormity4', 3, 'Battery 4 voltage status', '', 1, 0),
  (3041, 32924, 6, 12, 12, 3, 'BInjure4', 3, 'Battery 4 bad status', '', 1, 0),
  (3042, 32925, 6, 12, 12, 3, 'BCommStatus4', 3, 'Battery 4 network status', '', 1, 0),
  (3043, 32926, 6, 12, 12, 3, 'BCurSign4', 3, 'Battery 4 current direction', '', 1, 0),
  (3044, 141, 6, 12, 12, 2, 'BVol5', 7, 'Battery 5 voltage', 'V', 0.01, 0),
  (3045, 142, 6, 12, 12, 2, 'BCur5', 7, 'Battery 5 current', 'A', 0.01, 0),
  (3046, 143, 6, 12, 12, 2, 'BTemp5', 7, 'Battery 5 temperature', 'C', 0.01, 0),
  (3047, 32928, 6, 12, 12, 3, 'BCurAbnormity5', 3, 'Battery 5 current status', '', 1, 0),
  (3048, 32929, 6, 12, 12, 3, 'BTempAbnormity5', 3, 'Battery 5 temperature status', '', 1, 0),
  (3049, 32930, 6, 12, 12, 3, 'BVolLower5', 3, 'Battery 5 voltage low', '', 1, 0),
  (3050, 32931, 6, 12, 12, 3, 'BVolAbnormity5', 3, 'Battery 5 voltage status', '', 1, 0),
  (3051, 32932, 6, 12, 12, 3, 'BInjure5', 3, 'Battery 5 bad status', '', 1, 0),
  (3052, 32933, 6, 12, 12, 3, 'BCommStatus5', 3, 'Battery 5 network status', '', 1, 0),
  (3053, 32934, 6, 12, 12, 3, 'BCurSign5', 3, 'Battery 5 current direction', '', 1, 0),
  (3054, 144, 6, 12, 12, 2, 'BVol6', 7, 'Battery 6 voltage', 'V', 0.01, 0),
  (3055, 145, 6, 12, 12, 2, 'BCur6', 7, 'Battery 6 current', 'A', 0.01, 0),
  (3056, 146, 6, 12, 12, 2, 'BTemp6', 7, 'Battery 6 temperature', 'C', 0.01, 0),
  (3057, 32936, 6, 12, 12, 3, 'BCurAbnormity6', 3, 'Battery 6 current status', '', 1, 0),
  (3058, 32937, 6, 12, 12, 3, 'BTempAbnormity6', 3, 'Battery 6 temperature status', '', 1, 0),
  (3059, 32938, 6, 12, 12, 3, 'BVolLower6', 3, 'Battery 6 voltage low', '', 1, 0),
  (3060, 32939, 6, 12, 12, 3, 'BVolAbnormity6', 3, 'Battery 6 voltage status', '', 1, 0),
  (3061, 32940, 6, 12, 12, 3, 'BInjure6', 3, 'Battery 6 bad status', '', 1, 0),
  (3062, 32941, 6, 12, 12, 3, 'BCommStatus6', 3, 'Battery 6 network status', '', 1, 0),
  (3063, 32942, 6, 12, 12, 3, 'BCurSign6', 3, 'Battery 6 current direction', '', 1, 0),
  (3064, 147, 6, 12, 12, 2, 'BVol7', 7, 'Battery 7 voltage', 'V', 0.01, 0),
  (3065, 148, 6, 12, 12, 2, 'BCur7', 7, 'Battery 7 current', 'A', 0.01, 0),
  (3066, 149, 6, 12, 12, 2, 'BTemp7', 7, 'Battery 7 temperature', 'C', 0.01, 0),
  (3067, 32944, 6, 12, 12, 3, 'BCurAbnormity7', 3, 'Battery 7 current status', '', 1, 0),
  (3068, 32945, 6, 12, 12, 3, 'BTempAbnormity7', 3, 'Battery 7 temperature status', '', 1, 0),
  (3069, 32946, 6, 12, 12, 3, 'BVolLower7', 3, 'Battery 7 voltage low', '', 1, 0),
  (3070, 32947, 6, 12, 12, 3, 'BVolAbnormity7', 3, 'Battery 7 voltage status', '', 1, 0),
  (3071, 32948, 6, 12, 12, 3, 'BInjure7', 3, 'Battery 7 bad status', '', 1, 0),
  (3072, 32949, 6, 12, 12, 3, 'BCommStatus7', 3, 'Battery 7 network status', '', 1, 0),
  (3073, 32950, 6, 12, 12, 3, 'BCurSign7', 3, 'Battery 7 current direction', '', 1, 0),
  (3074, 150, 6, 12, 12, 2, 'BVol8', 7, 'Battery 8 voltage', 'V', 0.01, 0),
  (3075, 151, 6, 12, 12, 2, 'BCur8', 7, 'Battery 8 current', 'A', 0.01, 0),
  (3076, 152, 6, 12, 12, 2, 'BTemp8', 7, 'Battery 8 temperature', 'C', 0.01, 0),
  (3077, 32952, 6, 12, 12, 3, 'BCurAbnormity8', 3, 'Battery 8 current status', '', 1, 0),
  (3078, 32953, 6, 12, 12, 3, 'BTempAbnormity8', 3, 'Battery 8 temperature status', '', 1, 0),
  (3079, 32954, 6, 12, 12, 3, 'BVolLower8', 3, 'Battery 8 voltage low', '', 1, 0),
  (3080, 32955, 6, 12, 12, 3, 'BVolAbnormity8', 3, 'Battery 8 voltage status', '', 1, 0),
  (3081, 32956, 6, 12, 12, 3, 'BInjure8', 3, 'Battery 8 bad status', '', 1, 0),
  (3082, 32957, 6, 12, 12, 3, 'BCommStatus8', 3, 'Battery 8 network status', '', 1, 0),
  (3083, 32958, 6, 12, 12, 3, 'BCurSign8', 3, 'Battery 8 current direction', '', 1, 0),
  (3084, 153, 6, 12, 12, 2, 'BVol9', 7, 'Battery 9 voltage', 'V', 0.01, 0),
  (3085, 154, 6, 12, 12, 2, 'BCur9', 7, 'Battery 9 current', 'A', 0.01, 0),
  (3086, 155, 6, 12, 12, 2, 'BTemp9', 7, 'Battery 9 temperature', 'C', 0.01, 0),
  (3087, 32960, 6, 12, 12, 3, 'BCurAbnormity9', 3, 'Battery 9 current status', '', 1, 0),
  (3088, 32961, 6, 12, 12, 3, 'BTempAbnormity9', 3, 'Battery 9 temperature status', '', 1, 0),
  (3089, 32962, 6, 12, 12, 3, 'BVolLower9', 3, 'Battery 9 voltage low', '', 1, 0),
  (3090, 32963, 6, 12, 12, 3, 'BVolAbnormity9', 3, 'Battery 9 voltage status', '', 1, 0),
  (3091, 32964, 6, 12, 12, 3, 'BInjure9', 3, 'Battery 9 bad status', '', 1, 0),
  (3092, 32965, 6, 12, 12, 3, 'BCommStatus9', 3, 'Battery 9 network status', '', 1, 0),
  (3093, 32966, 6, 12, 12, 3, 'BCurSign9', 3, 'Battery 9 current direction', '', 1, 0),
  (3094, 156, 6, 12, 12, 2, 'BVol10', 7, 'Battery 10 voltage', 'V', 0.01, 0),
  (3095, 157, 6, 12, 12, 2, 'BCur10', 7, 'Battery 10 current', 'A', 0.01, 0),
  (3096, 158, 6, 12, 12, 2, 'BTemp10', 7, 'Battery 10 temperature', 'C', 0.01, 0),
  (3097, 32968, 6, 12, 12, 3, 'BCurAbnormity10', 3, 'Battery 10 current status', '', 1, 0),
  (3098, 32969, 6, 12, 12, 3, 'BTempAbnormity10', 3, 'Battery 10 temperature status', '', 1, 0),
  (3099, 32970, 6, 12, 12, 3, 'BVolLower10', 3, 'Battery 10 voltage low', '', 1, 0),
  (3100, 32971, 6, 12, 12, 3, 'BVolAbnormity10', 3, 'Battery 10 voltage status', '', 1, 0),
  (3101, 32972, 6, 12, 12, 3, 'BInjure10', 3, 'Battery 10 bad status', '', 1, 0),
  (3102, 32973, 6, 12, 12, 3, 'BCommStatus10', 3, 'Battery 10 network status', '', 1, 0),
  (3103, 32974, 6, 12, 12, 3, 'BCurSign10', 3, 'Battery 10 current direction', '', 1, 0),
  (3104, 159, 6, 12, 12, 2, 'BVol11', 7, 'Battery 11 voltage', 'V', 0.01, 0),
  (3105, 160, 6, 12, 12, 2, 'BCur11', 7, 'Battery 11 current', 'A', 0.01, 0),
  (3106, 161, 6, 12, 12, 2, 'BTemp11', 7, 'Battery 11 temperature', 'C', 0.01, 0),
  (3107, 32976, 6, 12, 12, 3, 'BCurAbnormity11', 3, 'Battery 11 current status', '', 1, 0),
  (3108, 32977, 6, 12, 12, 3, 'BTempAbnormity11', 3, 'Battery 11 temperature status', '', 1, 0),
  (3109, 32978, 6, 12, 12, 3, 'BVolLower11', 3, 'Battery 11 voltage low', '', 1, 0),
  (3110, 32979, 6, 12, 12, 3, 'BVolAbnormity11', 3, 'Battery 11 voltage status', '', 1, 0),
  (3111, 32980, 6, 12, 12, 3, 'BInjure11', 3, 'Battery 11 bad status', '', 1, 0),
  (3112, 32981, 6, 12, 12, 3, 'BCommStatus11', 3, 'Battery 11 network status', '', 1, 0),
  (3113, 32982, 6, 12, 12, 3, 'BCurSign11', 3, 'Battery 11 current direction', '', 1, 0),
  (3114, 162, 6, 12, 12, 2, 'BVol12', 7, 'Battery 12 voltage', 'V', 0.01, 0),
  (3115, 163, 6, 12, 12, 2, 'BCur12', 7, 'Battery 12 current', 'A', 0.01, 0),
  (3116, 164, 6, 12, 12, 2, 'BTemp12', 7, 'Battery 12 temperature', 'C', 0.01, 0),
  (3117, 32984, 6, 12, 12, 3, 'BCurAbnormity12', 3, 'Battery 12 current status', '', 1, 0),
  (3118, 32985, 6, 12, 12, 3, 'BTempAbnormity12', 3, 'Battery 12 temperature status', '', 1, 0),
  (3119, 32986, 6, 12, 12, 3, 'BVolLower12', 3, 'Battery 12 voltage low', '', 1, 0),
  (3120, 32987, 6, 12, 12, 3, 'BVolAbnormity12', 3, 'Battery 12 voltage status', '', 1, 0),
  (3121, 32988, 6, 12, 12, 3, 'BInjure12', 3, 'Battery 12 bad status', '', 1, 0),
  (3122, 32989, 6, 12, 12, 3, 'BCommStatus12', 3, 'Battery 12 network status', '', 1, 0),
  (3123, 32990, 6, 12, 12, 3, 'BCurSign12', 3, 'Battery 12 current direction', '', 1, 0),
  (3124, 165, 6, 12, 12, 2, 'BVol13', 7, 'Battery 13 voltage', 'V', 0.01, 0),
  (3125, 166, 6, 12, 12, 2, 'BCur13', 7, 'Battery 13 current', 'A', 0.01, 0),
  (3126, 167, 6, 12, 12, 2, 'BTemp13', 7, 'Battery 13 temperature', 'C', 0.01, 0),
  (3127, 32992, 6, 12, 12, 3, 'BCurAbnormity13', 3, 'Battery 13 current status', '', 1, 0),
  (3128, 32993, 6, 12, 12, 3, 'BTempAbnormity13', 3, 'Battery 13 temperature status', '', 1, 0),
  (3129, 32994, 6, 12, 12, 3, 'BVolLower13', 3, 'Battery 13 voltage low', '', 1, 0),
  (3130, 32995, 6, 12, 12, 3, 'BVolAbnormity13', 3, 'Battery 13 voltage status', '', 1, 0),
  (3131, 32996, 6, 12, 12, 3, 'BInjure13', 3, 'Battery 13 bad status', '', 1, 0),
  (3132, 32997, 6, 12, 12, 3, 'BCommStatus13', 3, 'Battery 13 network status', '', 1, 0),
  (3133, 32998, 6, 12, 12, 3, 'BCurSign13', 3, 'Battery 13 current direction', '', 1, 0),
  (3134, 168, 6, 12, 12, 2, 'BVol14', 7, 'Battery 14 voltage', 'V', 0.01, 0),
  (3135, 169, 6, 12, 12, 2, 'BCur14', 7, 'Battery 14 current', 'A', 0.01, 0),
  (3136, 170, 6, 12, 12, 2, 'BTemp14', 7, 'Battery 14 temperature', 'C', 0.01, 0),
  (3137, 33000, 6, 12, 12, 3, 'BCurAbnormity14', 3, 'Battery 14 current status', '', 1, 0),
  (3138, 33001, 6, 12, 12, 3, 'BTempAbnormity14', 3, 'Battery 14 temperature status', '', 1, 0),
  (3139, 33002, 6, 12, 12, 3, 'BVolLower14', 3, 'Battery 14 voltage low', '', 1, 0),
  (3140, 33003, 6, 12, 12, 3, 'BVolAbnormity14', 3, 'Battery 14 voltage status', '', 1, 0),
  (3141, 33004, 6, 12, 12, 3, 'BInjure14', 3, 'Battery 14 bad status', '', 1, 0),
  (3142, 33005, 6, 12, 12, 3, 'BCommStatus14', 3, 'Battery 14 network status', '', 1, 0),
  (3143, 33006, 6, 12, 12, 3, 'BCurSign14', 3, 'Battery 14 current direction', '', 1, 0),
  (3144, 171, 6, 12, 12, 2, 'BVol15', 7, 'Battery 15 voltage', 'V', 0.01, 0),
  (3145, 172, 6, 12, 12, 2, 'BCur15', 7, 'Battery 15 current', 'A', 0.01, 0),
  (3146, 173, 6, 12, 12, 2, 'BTemp15', 7, 'Battery 15 temperature', 'C', 0.01, 0),
  (3147, 33008, 6, 12, 12, 3, 'BCurAbnormity15', 3, 'Battery 15 current status', '', 1, 0),
  (3148, 33009, 6, 12, 12, 3, 'BTempAbnormity15', 3, 'Battery 15 temperature status', '', 1, 0),
  (3149, 33010, 6, 12, 12, 3, 'BVolLower15', 3, 'Battery 15 voltage low', '', 1, 0),
  (3150, 33011, 6, 12, 12, 3, 'BVolAbnormity15', 3, 'Battery 15 voltage status', '', 1, 0),
  (3151, 33012, 6, 12, 12, 3, 'BInjure15', 3, 'Battery 15 bad status', '', 1, 0),
  (3152, 33013, 6, 12, 12, 3, 'BCommStatus15', 3, 'Battery 15 network status', '', 1, 0),
  (3153, 33014, 6, 12, 12, 3, 'BCurSign15', 3, 'Battery 15 current direction', '', 1, 0),
  (3154, 174, 6, 12, 12, 2, 'BVol16', 7, 'Battery 16 voltage', 'V', 0.01, 0),
  (3155, 175, 6, 12, 12, 2, 'BCur16', 7, 'Battery 16 current', 'A', 0.01, 0),
  (3156, 176, 6, 12, 12, 2, 'BTemp16', 7, 'Battery 16 temperature', 'C', 0.01, 0),
  (3157, 33016, 6, 12, 12, 3, 'BCurAbnormity16', 3, 'Battery 16 current status', '', 1, 0),
  (3158, 33017, 6, 12, 12, 3, 'BTempAbnormity16', 3, 'Battery 16 temperature status', '', 1, 0),
  (3159, 33018, 6, 12, 12, 3, 'BVolLower16', 3, 'Battery 16 voltage low', '', 1, 0),
  (3160, 33019, 6, 12, 12, 3, 'BVolAbnormity16', 3, 'Battery 16 voltage status', '', 1, 0),
  (3161, 33020, 6, 12, 12, 3, 'BInjure16', 3, 'Battery 16 bad status', '', 1, 0),
  (3162, 33021, 6, 12, 12, 3, 'BCommStatus16', 3, 'Battery 16 network status', '', 1, 0),
  (3163, 33022, 6, 12, 12, 3, 'BCurSign16', 3, 'Battery 16 current direction', '', 1, 0);

-- The adapter link's state (kind 15, 0 answered / 1 offline) of every type; no history
-- column (dt_id 0).
INSERT /*! IGNORE */ INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype,
                                   p_fielddesc, p_unit, p_adjustk, p_listshow) VALUES
  (4001, 4101, 15, -1, 0, 0, '', 3, 'Adapter link', '', 1, 0);

-- Groups of the parameter lists; 7 holds the signal-board inputs. our choice: the
-- other group codes and names.
INSERT /*! IGNORE */ INTO t_listshowtype (ls_id, ab_t_id, ls_name, ls_type) VALUES
  (11, 1, 'Input and output', 1),
  (12, 1, 'Battery', 2),
  (13, 1, 'Environment', 3),
  (14, 1, 'Status', 4),
  (15, 1, 'Signal inputs', 7),
  (21, 10, 'Input and output', 1),
  (22, 10, 'Battery', 2),
  (23, 10, 'Environment', 3),
  (24, 10, 'Status', 4),
  (25, 10, 'Signal inputs', 7),
  (31, 12, 'Battery bank', 1),
  (32, 12, 'Batteries', 2),
  (33, 12, 'Battery status', 3);

-- The history columns of the dictionary above (every kind-6 parameter of a type but
-- the per-battery ones, which fill t_battery_history).
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ InputVoltage DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ OutputVoltage DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ OutputLoad DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ Frequency DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ BatteryVoltage DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ UpsTemperature DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ BatteryCapacity DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ BatteryTotalVoltage DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ EnvTemperature2 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ EnvHumidity2 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ EnvTemperature1 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ EnvHumidity1 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ UpsOff DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SelfTest DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ UpsType DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ UpsFault DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ OnBypass DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ BatteryLow DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ MainsFailure DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ UpsLost DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalBoard DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput1 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput2 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput3 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput4 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput5 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput6 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput7 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput8 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput9 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput10 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput11 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput12 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput13 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput14 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput15 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput16 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ BatteryCapacity DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ BatteryVoltage DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ BatteryCurrent DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ UpsTemperature DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ InputPhases DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ InputVoltageA DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ InputCurrentA DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ InputVoltageB DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ InputCurrentB DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ InputVoltageC DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ InputCurrentC DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputSource DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputFrequency DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputPhases DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputVoltageA DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputLoadA DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputVoltageB DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputLoadB DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputVoltageC DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputLoadC DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ Synchronous DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ EnvTemperature2 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ EnvHumidity2 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ EnvTemperature1 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ EnvHumidity1 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OverTemperature DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ InputBad DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputBad DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ Overload DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ BypassBad DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OutputOff DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ UpsOff DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ ChargerFailure DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SystemOff DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ GeneralFault DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ ShutdownPending DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ ShutdownImminent DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ UpsLost DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ BatteryFailure DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ BatteryLow DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ OnBypass DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ BatteryTest DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalBoard DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput1 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput2 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput3 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput4 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput5 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput6 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput7 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput8 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput9 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput10 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput11 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput12 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput13 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput14 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput15 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups3_history ADD COLUMN /*! IF NOT EXISTS */ SignalInput16 DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_batterymonitor_history ADD COLUMN /*! IF NOT EXISTS */ TotalVoltage DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_batterymonitor_history ADD COLUMN /*! IF NOT EXISTS */ TotalCurrent DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_batterymonitor_history ADD COLUMN /*! IF NOT EXISTS */ BatteryCount DOUBLE NULL DEFAULT NULL;

-- Status texts of the state words: the row whose value matches gives the text and
-- its level (2 and above: alarm). our choice: the texts and levels.
INSERT INTO t_status (ab_t_id, p_id, s_value1, s_mask, s_name, s_level)
SELECT * FROM (
  SELECT 1 AS ab_t_id, 32769 AS p_id, 0 AS s_value1, 5 AS s_mask, 'UPS on' AS s_name, 0 AS s_level
  UNION ALL SELECT 1, 32769, 1, 5, 'UPS shut down', 4
  UNION ALL SELECT 1, 32770, 0, 5, 'Testing passed', 0
  UNION ALL SELECT 1, 32770, 1, 5, 'Testing in progress', 0
  UNION ALL SELECT 1, 32772, 0, 5, 'UPS normal', 0
  UNION ALL SELECT 1, 32772, 1, 5, 'UPS failure', 3
  UNION ALL SELECT 1, 32773, 0, 5, 'Inverter normal', 0
  UNION ALL SELECT 1, 32773, 1, 5, 'UPS on bypass', 3
  UNION ALL SELECT 1, 32774, 0, 5, 'Battery voltage normal', 0
  UNION ALL SELECT 1, 32774, 1, 5, 'Battery voltage low', 4
  UNION ALL SELECT 1, 32775, 0, 5, 'Mains normal', 0
  UNION ALL SELECT 1, 32775, 1, 5, 'Mains failure', 4
  UNION ALL SELECT 1, 32799, 0, 5, 'Device connected', 0
  UNION ALL SELECT 1, 32799, 1, 5, 'Device disconnected', 3
  UNION ALL SELECT 1, 36767, 0, 5, 'Signal board normal', 0
  UNION ALL SELECT 1, 36767, 1, 5, 'Signal board alarm', 2
  UNION ALL SELECT 10, 32784, 0, 5, 'Temperature normal', 0
  UNION ALL SELECT 10, 32784, 1, 5, 'Over temperature', 3
  UNION ALL SELECT 10, 32785, 0, 5, 'Input normal', 0
  UNION ALL SELECT 10, 32785, 1, 5, 'Input bad', 4
  UNION ALL SELECT 10, 32786, 0, 5, 'Output normal', 0
  UNION ALL SELECT 10, 32786, 1, 5, 'Output bad', 3
  UNION ALL SELECT 10, 32787, 0, 5, 'Load normal', 0
  UNION ALL SELECT 10, 32787, 1, 5, 'Overload', 3
  UNION ALL SELECT 10, 32788, 0, 5, 'Bypass normal', 0
  UNION ALL SELECT 10, 32788, 1, 5, 'Bypass bad', 2
  UNION ALL SELECT 10, 32789, 0, 5, 'Output on', 0
  UNION ALL SELECT 10, 32789, 1, 5, 'Output off', 3
  UNION ALL SELECT 10, 32790, 0, 5, 'UPS on', 0
  UNION ALL SELECT 10, 32790, 1, 5, 'UPS shut down', 4
  UNION ALL SELECT 10, 32791, 0, 5, 'Charger normal', 0
  UNION ALL SELECT 10, 32791, 1, 5, 'Charger failure', 3
  UNION ALL SELECT 10, 32792, 0, 5, 'System on', 0
  UNION ALL SELECT 10, 32792, 1, 5, 'System off', 4
  UNION ALL SELECT 10, 32795, 0, 5, 'No fault', 0
  UNION ALL SELECT 10, 32795, 1, 5, 'General fault', 3
  UNION ALL SELECT 10, 32797, 0, 5, 'No shutdown pending', 0
  UNION ALL SELECT 10, 32797, 1, 5, 'Shutdown pending', 3
  UNION ALL SELECT 10, 32798, 0, 5, 'No shutdown imminent', 0
  UNION ALL SELECT 10, 32798, 1, 5, 'Shutdown imminent', 4
  UNION ALL SELECT 10, 32799, 0, 5, 'Device connected', 0
  UNION ALL SELECT 10, 32799, 1, 5, 'Device disconnected', 3
  UNION ALL SELECT 10, 32800, 0, 5, 'Battery normal', 0
  UNION ALL SELECT 10, 32800, 1, 5, 'Battery failure', 3
  UNION ALL SELECT 10, 32801, 0, 5, 'Battery voltage normal', 0
  UNION ALL SELECT 10, 32801, 1, 5, 'Battery voltage low', 4
  UNION ALL SELECT 10, 32802, 0, 5, 'Inverter', 0
  UNION ALL SELECT 10, 32802, 1, 5, 'Bypass in use', 3
  UNION ALL SELECT 10, 32804, 0, 5, 'No battery test', 0
  UNION ALL SELECT 10, 32804, 1, 5, 'Battery test running', 0
  UNION ALL SELECT 10, 36767, 0, 5, 'Signal board normal', 0
  UNION ALL SELECT 10, 36767, 1, 5, 'Signal board alarm', 2
  UNION ALL SELECT 10, 77, 0, 5, 'Synchronous', 0
  UNION ALL SELECT 10, 77, 1, 5, 'Asynchronous', 2
  UNION ALL SELECT 10, 46, 0, 5, 'Inverter', 0
  UNION ALL SELECT 10, 46, 1, 5, 'On battery', 3
  UNION ALL SELECT 10, 46, 2, 5, 'On bypass', 3
  UNION ALL SELECT 10, 46, 3, 5, 'Reducing', 3
  UNION ALL SELECT 10, 46, 4, 5, 'Boosting', 3
  UNION ALL SELECT 10, 46, 5, 5, 'Repose', 3
  UNION ALL SELECT 1, 36736, 0, 5, 'Input 1 normal', 0
  UNION ALL SELECT 1, 36736, 1, 5, 'Input 1 alarm', 2
  UNION ALL SELECT 1, 36737, 0, 5, 'Input 2 normal', 0
  UNION ALL SELECT 1, 36737, 1, 5, 'Input 2 alarm', 2
  UNION ALL SELECT 1, 36738, 0, 5, 'Input 3 normal', 0
  UNION ALL SELECT 1, 36738, 1, 5, 'Input 3 alarm', 2
  UNION ALL SELECT 1, 36739, 0, 5, 'Input 4 normal', 0
  UNION ALL SELECT 1, 36739, 1, 5, 'Input 4 alarm', 2
  UNION ALL SELECT 1, 36740, 0, 5, 'Input 5 normal', 0
  UNION ALL SELECT 1, 36740, 1, 5, 'Input 5 alarm', 2
  UNION ALL SELECT 1, 36741, 0, 5, 'Input 6 normal', 0
  UNION ALL SELECT 1, 36741, 1, 5, 'Input 6 alarm', 2
  UNION ALL SELECT 1, 36742, 0, 5, 'Input 7 normal', 0
  UNION ALL SELECT 1, 36742, 1, 5, 'Input 7 alarm', 2
  UNION ALL SELECT 1, 36743, 0, 5, 'Input 8 normal', 0
  UNION ALL SELECT 1, 36743, 1, 5, 'Input 8 alarm', 2
  UNION ALL SELECT 1, 36744, 0, 5, 'Input 9 normal', 0
  UNION ALL SELECT 1, 36744, 1, 5, 'Input 9 alarm', 2
  UNION ALL SELECT 1, 36745, 0, 5, 'Input 10 normal', 0
  UNION ALL SELECT 1, 36745, 1, 5, 'Input 10 alarm', 2
  UNION ALL SELECT 1, 36746, 0, 5, 'Input 11 normal', 0
  UNION ALL SELECT 1, 36746, 1, 5, 'Input 11 alarm', 2
  UNION ALL SELECT 1, 36747, 0, 5, 'Input 12 normal', 0
  UNION ALL SELECT 1, 36747, 1, 5, 'Input 12 alarm', 2
  UNION ALL SELECT 1, 36748, 0, 5, 'Input 13 normal', 0
  UNION ALL SELECT 1, 36748, 1, 5, 'Input 13 alarm', 2
  UNION ALL SELECT 1, 36749, 0, 5, 'Input 14 normal', 0
  UNION ALL SELECT 1, 36749, 1, 5, 'Input 14 alarm', 2
  UNION ALL SELECT 1, 36750, 0, 5, 'Input 15 normal', 0
  UNION ALL SELECT 1, 36750, 1, 5, 'Input 15 alarm', 2
  UNION ALL SELECT 1, 36751, 0, 5, 'Input 16 normal', 0
  UNION ALL SELECT 1, 36751, 1, 5, 'Input 16 alarm', 2
  UNION ALL SELECT 10, 36736, 0, 5, 'Input 1 normal', 0
  UNION ALL SELECT 10, 36736, 1, 5, 'Input 1 alarm', 2
  UNION ALL SELECT 10, 36737, 0, 5, 'Input 2 normal', 0
  UNION ALL SELECT 10, 36737, 1, 5, 'Input 2 alarm', 2
  UNION ALL SELECT 10, 36738, 0, 5, 'Input 3 normal', 0
  UNION ALL SELECT 10, 36738, 1, 5, 'Input 3 alarm', 2
  UNION ALL SELECT 10, 36739, 0, 5, 'Input 4 normal', 0
  UNION ALL SELECT 10, 36739, 1, 5, 'Input 4 alarm', 2
  UNION ALL SELECT 10, 36740, 0, 5, 'Input 5 normal', 0
  UNION ALL SELECT 10, 36740, 1, 5, 'Input 5 alarm', 2
  UNION ALL SELECT 10, 36741, 0, 5, 'Input 6 normal', 0
  UNION ALL SELECT 10, 36741, 1, 5, 'Input 6 alarm', 2
  UNION ALL SELECT 10, 36742, 0, 5, 'Input 7 normal', 0
  UNION ALL SELECT 10, 36742, 1, 5, 'Input 7 alarm', 2
  UNION ALL SELECT 10, 36743, 0, 5, 'Input 8 normal', 0
  UNION ALL SELECT 10, 36743, 1, 5, 'Input 8 alarm', 2
  UNION ALL SELECT 10, 36744, 0, 5, 'Input 9 normal', 0
  UNION ALL SELECT 10, 36744, 1, 5, 'Input 9 alarm', 2
  UNION ALL SELECT 10, 36745, 0, 5, 'Input 10 normal', 0
  UNION ALL SELECT 10, 36745, 1, 5, 'Input 10 alarm', 2
  UNION ALL SELECT 10, 36746, 0, 5, 'Input 11 normal', 0
  UNION ALL SELECT 10, 36746, 1, 5, 'Input 11 alarm', 2
  UNION ALL SELECT 10, 36747, 0, 5, 'Input 12 normal', 0
  UNION ALL SELECT 10, 36747, 1, 5, 'Input 12 alarm', 2
  UNION ALL SELECT 10, 36748, 0, 5, 'Input 13 normal', 0
  UNION ALL SELECT 10, 36748, 1, 5, 'Input 13 alarm', 2
  UNION ALL SELECT 10, 36749, 0, 5, 'Input 14 normal', 0
  UNION ALL SELECT 10, 36749, 1, 5, 'Input 14 alarm', 2
  UNION ALL SELECT 10, 36750, 0, 5, 'Input 15 normal', 0
  UNION ALL SELECT 10, 36750, 1, 5, 'Input 15 alarm', 2
  UNION ALL SELECT 10, 36751, 0, 5, 'Input 16 normal', 0
  UNION ALL SELECT 10, 36751, 1, 5, 'Input 16 alarm', 2
) AS seed
WHERE NOT EXISTS (SELECT 1 FROM t_status s WHERE s.ab_t_id = seed.ab_t_id AND s.p_id = seed.p_id AND s.s_value1 = seed.s_value1);

-- Alarm definitions. Mains failure, battery low and UPS off are 6, 5 and 1 of type 1
-- and 2, 18 and 7 of type 10 (these drive the crisis shutdown); 971 to 986 are the
-- sixteen signal-board inputs; 991 to 994 and 961 to 964 the environment limits of
-- sensors 1 and 2 (limits in hundredths; the configuration pages edit them).
-- our choice: overload 4 and bypass 3 (type 1), overload 8 and bypass 9 (type 10),
-- the link lost 999 (a communication alarm) for every type; type 1 overload above
-- 100 % load, type 10 UPS off on its shut-down word; limits 0 to 40 C and 10 to 90 %;
-- levels, texts, and notification (on raise and return, 3 times 5 minutes apart).
-- our choice: every seeded alarm plays the default sound the installation ships (sound/alarm.wav).
INSERT /*! IGNORE */ INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id, wd_name, wd_cancelname, wd_level, wd_cancellevel,
                                       wd_enable, wd_cancelenable, wd_warncontent, wd_warncontent2, wd_warntime,
                                       wd_spacetime, wd_soundfile) VALUES
  (1001, 1, 1, 1, 'UPS off', 'UPS on', 4, 1, 1, 1, 'UPS off', 'UPS on', 3, 5, 'alarm.wav'),
  (1003, 3, 1, 1, 'UPS on bypass', 'UPS back on inverter', 3, 1, 1, 1, 'UPS on bypass', 'UPS back on inverter', 3, 5, 'alarm.wav'),
  (1004, 4, 1, 1, 'Overload', 'Load normal', 3, 1, 1, 1, 'Overload', 'Load normal', 3, 5, 'alarm.wav'),
  (1005, 5, 1, 1, 'Battery low', 'Battery voltage normal', 4, 1, 1, 1, 'Battery low', 'Battery voltage normal', 3, 5, 'alarm.wav'),
  (1006, 6, 1, 1, 'Mains failure', 'Mains restored', 4, 1, 1, 1, 'Mains failure', 'Mains restored', 3, 5, 'alarm.wav'),
  (1961, 961, 1, 1, 'Humidity 2 low', 'Humidity 2 normal', 2, 1, 1, 1, 'Humidity 2 low', 'Humidity 2 normal', 3, 5, 'alarm.wav'),
  (1962, 962, 1, 1, 'Temperature 2 low', 'Temperature 2 normal', 2, 1, 1, 1, 'Temperature 2 low', 'Temperature 2 normal', 3, 5, 'alarm.wav'),
  (1963, 963, 1, 1, 'Humidity 2 high', 'Humidity 2 normal', 2, 1, 1, 1, 'Humidity 2 high', 'Humidity 2 normal', 3, 5, 'alarm.wav'),
  (1964, 964, 1, 1, 'Temperature 2 high', 'Temperature 2 normal', 2, 1, 1, 1, 'Temperature 2 high', 'Temperature 2 normal', 3, 5, 'alarm.wav'),
  (1971, 971, 1, 1, 'Signal input 1 alarm', 'Signal input 1 normal', 2, 1, 1, 1, 'Signal input 1 alarm', 'Signal input 1 normal', 3, 5, 'alarm.wav'),
  (1972, 972, 1, 1, 'Signal input 2 alarm', 'Signal input 2 normal', 2, 1, 1, 1, 'Signal input 2 alarm', 'Signal input 2 normal', 3, 5, 'alarm.wav'),
  (1973, 973, 1, 1, 'Signal input 3 alarm', 'Signal input 3 normal', 2, 1, 1, 1, 'Signal input 3 alarm', 'Signal input 3 normal', 3, 5, 'alarm.wav'),
  (1974, 974, 1, 1, 'Signal input 4 alarm', 'Signal input 4 normal', 2, 1, 1, 1, 'Signal input 4 alarm', 'Signal input 4 normal', 3, 5, 'alarm.wav'),
  (1975, 975, 1, 1, 'Signal input 5 alarm', 'Signal input 5 normal', 2, 1, 1, 1, 'Signal input 5 alarm', 'Signal input 5 normal', 3, 5, 'alarm.wav'),
  (1976, 976, 1, 1, 'Signal input 6 alarm', 'Signal input 6 normal', 2, 1, 1, 1, 'Signal input 6 alarm', 'Signal input 6 normal', 3, 5, 'alarm.wav'),
  (1977, 977, 1, 1, 'Signal input 7 alarm', 'Signal input 7 normal', 2, 1, 1, 1, 'Signal input 7 alarm', 'Signal input 7 normal', 3, 5, 'alarm.wav'),
  (1978, 978, 1, 1, 'Signal input 8 alarm', 'Signal input 8 normal', 2, 1, 1, 1, 'Signal input 8 alarm', 'Signal input 8 normal', 3, 5, 'alarm.wav'),
  (1979, 979, 1, 1, 'Signal input 9 alarm', 'Signal input 9 normal', 2, 1, 1, 1, 'Signal input 9 alarm', 'Signal input 9 normal', 3, 5, 'alarm.wav'),
  (1980, 980, 1, 1, 'Signal input 10 alarm', 'Signal input 10 normal', 2, 1, 1, 1, 'Signal input 10 alarm', 'Signal input 10 normal', 3, 5, 'alarm.wav'),
  (1981, 981, 1, 1, 'Signal input 11 alarm', 'Signal input 11 normal', 2, 1, 1, 1, 'Signal input 11 alarm', 'Signal input 11 normal', 3, 5, 'alarm.wav'),
  (1982, 982, 1, 1, 'Signal input 12 alarm', 'Signal input 12 normal', 2, 1, 1, 1, 'Signal input 12 alarm', 'Signal input 12 normal', 3, 5, 'alarm.wav'),
  (1983, 983, 1, 1, 'Signal input 13 alarm', 'Signal input 13 normal', 2, 1, 1, 1, 'Signal input 13 alarm', 'Signal input 13 normal', 3, 5, 'alarm.wav'),
  (1984, 984, 1, 1, 'Signal input 14 alarm', 'Signal input 14 normal', 2, 1, 1, 1, 'Signal input 14 alarm', 'Signal input 14 normal', 3, 5, 'alarm.wav'),
  (1985, 985, 1, 1, 'Signal input 15 alarm', 'Signal input 15 normal', 2, 1, 1, 1, 'Signal input 15 alarm', 'Signal input 15 normal', 3, 5, 'alarm.wav'),
  (1986, 986, 1, 1, 'Signal input 16 alarm', 'Signal input 16 normal', 2, 1, 1, 1, 'Signal input 16 alarm', 'Signal input 16 normal', 3, 5, 'alarm.wav'),
  (1991, 991, 1, 1, 'Humidity 1 low', 'Humidity 1 normal', 2, 1, 1, 1, 'Humidity 1 low', 'Humidity 1 normal', 3, 5, 'alarm.wav'),
  (1992, 992, 1, 1, 'Temperature 1 low', 'Temperature 1 normal', 2, 1, 1, 1, 'Temperature 1 low', 'Temperature 1 normal', 3, 5, 'alarm.wav'),
  (1993, 993, 1, 1, 'Humidity 1 high', 'Humidity 1 normal', 2, 1, 1, 1, 'Humidity 1 high', 'Humidity 1 normal', 3, 5, 'alarm.wav'),
  (1994, 994, 1, 1, 'Temperature 1 high', 'Temperature 1 normal', 2, 1, 1, 1, 'Temperature 1 high', 'Temperature 1 normal', 3, 5, 'alarm.wav'),
  (1999, 999, 1, 0, 'Communication lost', 'Communication restored', 3, 1, 1, 1, 'Communication lost', 'Communication restored', 3, 5, 'alarm.wav'),
  (2002, 2, 10, 10, 'Mains failure', 'Mains restored', 4, 1, 1, 1, 'Mains failure', 'Mains restored', 3, 5, 'alarm.wav'),
  (2007, 7, 10, 10, 'UPS off', 'UPS on', 4, 1, 1, 1, 'UPS off', 'UPS on', 3, 5, 'alarm.wav'),
  (2008, 8, 10, 10, 'Overload', 'Load normal', 3, 1, 1, 1, 'Overload', 'Load normal', 3, 5, 'alarm.wav'),
  (2009, 9, 10, 10, 'UPS on bypass', 'UPS back on inverter', 3, 1, 1, 1, 'UPS on bypass', 'UPS back on inverter', 3, 5, 'alarm.wav'),
  (2018, 18, 10, 10, 'Battery low', 'Battery voltage normal', 4, 1, 1, 1, 'Battery low', 'Battery voltage normal', 3, 5, 'alarm.wav'),
  (2961, 961, 10, 10, 'Humidity 2 low', 'Humidity 2 normal', 2, 1, 1, 1, 'Humidity 2 low', 'Humidity 2 normal', 3, 5, 'alarm.wav'),
  (2962, 962, 10, 10, 'Temperature 2 low', 'Temperature 2 normal', 2, 1, 1, 1, 'Temperature 2 low', 'Temperature 2 normal', 3, 5, 'alarm.wav'),
  (2963, 963, 10, 10, 'Humidity 2 high', 'Humidity 2 normal', 2, 1, 1, 1, 'Humidity 2 high', 'Humidity 2 normal', 3, 5, 'alarm.wav'),
  (2964, 964, 10, 10, 'Temperature 2 high', 'Temperature 2 normal', 2, 1, 1, 1, 'Temperature 2 high', 'Temperature 2 normal', 3, 5, 'alarm.wav'),
  (2971, 971, 10, 10, 'Signal input 1 alarm', 'Signal input 1 normal', 2, 1, 1, 1, 'Signal input 1 alarm', 'Signal input 1 normal', 3, 5, 'alarm.wav'),
  (2972, 972, 10, 10, 'Signal input 2 alarm', 'Signal input 2 normal', 2, 1, 1, 1, 'Signal input 2 alarm', 'Signal input 2 normal', 3, 5, 'alarm.wav'),
  (2973, 973, 10, 10, 'Signal input 3 alarm', 'Signal input 3 normal', 2, 1, 1, 1, 'Signal input 3 alarm', 'Signal input 3 normal', 3, 5, 'alarm.wav'),
  (2974, 974, 10, 10, 'Signal input 4 alarm', 'Signal input 4 normal', 2, 1, 1, 1, 'Signal input 4 alarm', 'Signal input 4 normal', 3, 5, 'alarm.wav'),
  (2975, 975, 10, 10, 'Signal input 5 alarm', 'Signal input 5 normal', 2, 1, 1, 1, 'Signal input 5 alarm', 'Signal input 5 normal', 3, 5, 'alarm.wav'),
  (2976, 976, 10, 10, 'Signal input 6 alarm', 'Signal input 6 normal', 2, 1, 1, 1, 'Signal input 6 alarm', 'Signal input 6 normal', 3, 5, 'alarm.wav'),
  (2977, 977, 10, 10, 'Signal input 7 alarm', 'Signal input 7 normal', 2, 1, 1, 1, 'Signal input 7 alarm', 'Signal input 7 normal', 3, 5, 'alarm.wav'),
  (2978, 978, 10, 10, 'Signal input 8 alarm', 'Signal input 8 normal', 2, 1, 1, 1, 'Signal input 8 alarm', 'Signal input 8 normal', 3, 5, 'alarm.wav'),
  (2979, 979, 10, 10, 'Signal input 9 alarm', 'Signal input 9 normal', 2, 1, 1, 1, 'Signal input 9 alarm', 'Signal input 9 normal', 3, 5, 'alarm.wav'),
  (2980, 980, 10, 10, 'Signal input 10 alarm', 'Signal input 10 normal', 2, 1, 1, 1, 'Signal input 10 alarm', 'Signal input 10 normal', 3, 5, 'alarm.wav'),
  (2981, 981, 10, 10, 'Signal input 11 alarm', 'Signal input 11 normal', 2, 1, 1, 1, 'Signal input 11 alarm', 'Signal input 11 normal', 3, 5, 'alarm.wav'),
  (2982, 982, 10, 10, 'Signal input 12 alarm', 'Signal input 12 normal', 2, 1, 1, 1, 'Signal input 12 alarm', 'Signal input 12 normal', 3, 5, 'alarm.wav'),
  (2983, 983, 10, 10, 'Signal input 13 alarm', 'Signal input 13 normal', 2, 1, 1, 1, 'Signal input 13 alarm', 'Signal input 13 normal', 3, 5, 'alarm.wav'),
  (2984, 984, 10, 10, 'Signal input 14 alarm', 'Signal input 14 normal', 2, 1, 1, 1, 'Signal input 14 alarm', 'Signal input 14 normal', 3, 5, 'alarm.wav'),
  (2985, 985, 10, 10, 'Signal input 15 alarm', 'Signal input 15 normal', 2, 1, 1, 1, 'Signal input 15 alarm', 'Signal input 15 normal', 3, 5, 'alarm.wav'),
  (2986, 986, 10, 10, 'Signal input 16 alarm', 'Signal input 16 normal', 2, 1, 1, 1, 'Signal input 16 alarm', 'Signal input 16 normal', 3, 5, 'alarm.wav'),
  (2991, 991, 10, 10, 'Humidity 1 low', 'Humidity 1 normal', 2, 1, 1, 1, 'Humidity 1 low', 'Humidity 1 normal', 3, 5, 'alarm.wav'),
  (2992, 992, 10, 10, 'Temperature 1 low', 'Temperature 1 normal', 2, 1, 1, 1, 'Temperature 1 low', 'Temperature 1 normal', 3, 5, 'alarm.wav'),
  (2993, 993, 10, 10, 'Humidity 1 high', 'Humidity 1 normal', 2, 1, 1, 1, 'Humidity 1 high', 'Humidity 1 normal', 3, 5, 'alarm.wav'),
  (2994, 994, 10, 10, 'Temperature 1 high', 'Temperature 1 normal', 2, 1, 1, 1, 'Temperature 1 high', 'Temperature 1 normal', 3, 5, 'alarm.wav'),
  (2999, 999, 10, 0, 'Communication lost', 'Communication restored', 3, 1, 1, 1, 'Communication lost', 'Communication restored', 3, 5, 'alarm.wav'),
  (3999, 999, 12, 0, 'Communication lost', 'Communication restored', 3, 1, 1, 1, 'Communication lost', 'Communication restored', 3, 5, 'alarm.wav');

-- Their conditions; a definition holds when all of its conditions hold. A condition
-- belongs to the definitions of its wd_id whose dt_id its parameter shares.
INSERT INTO t_warncond (wd_id, p_index, wc_mask, wc_value1, wc_value2)
SELECT * FROM (
  SELECT 1 AS wd_id, 1020 AS p_index, 5 AS wc_mask, 1 AS wc_value1, 0 AS wc_value2
  UNION ALL SELECT 3, 1024, 5, 1, 0
  UNION ALL SELECT 4, 1010, 1, 10000, 0
  UNION ALL SELECT 5, 1025, 5, 1, 0
  UNION ALL SELECT 6, 1026, 5, 1, 0
  UNION ALL SELECT 2, 2027, 5, 1, 0
  UNION ALL SELECT 7, 2032, 5, 1, 0
  UNION ALL SELECT 8, 2029, 5, 1, 0
  UNION ALL SELECT 9, 2041, 5, 1, 0
  UNION ALL SELECT 18, 2040, 5, 1, 0
  UNION ALL SELECT 971, 1029, 5, 1, 0
  UNION ALL SELECT 972, 1030, 5, 1, 0
  UNION ALL SELECT 973, 1031, 5, 1, 0
  UNION ALL SELECT 974, 1032, 5, 1, 0
  UNION ALL SELECT 975, 1033, 5, 1, 0
  UNION ALL SELECT 976, 1034, 5, 1, 0
  UNION ALL SELECT 977, 1035, 5, 1, 0
  UNION ALL SELECT 978, 1036, 5, 1, 0
  UNION ALL SELECT 979, 1037, 5, 1, 0
  UNION ALL SELECT 980, 1038, 5, 1, 0
  UNION ALL SELECT 981, 1039, 5, 1, 0
  UNION ALL SELECT 982, 1040, 5, 1, 0
  UNION ALL SELECT 983, 1041, 5, 1, 0
  UNION ALL SELECT 984, 1042, 5, 1, 0
  UNION ALL SELECT 985, 1043, 5, 1, 0
  UNION ALL SELECT 986, 1044, 5, 1, 0
  UNION ALL SELECT 991, 1019, 3, 1000, 0
  UNION ALL SELECT 992, 1018, 3, 0, 0
  UNION ALL SELECT 993, 1019, 1, 9000, 0
  UNION ALL SELECT 994, 1018, 1, 4000, 0
  UNION ALL SELECT 961, 1017, 3, 1000, 0
  UNION ALL SELECT 962, 1016, 3, 0, 0
  UNION ALL SELECT 963, 1017, 1, 9000, 0
  UNION ALL SELECT 964, 1016, 1, 4000, 0
  UNION ALL SELECT 971, 2044, 5, 1, 0
  UNION ALL SELECT 972, 2045, 5, 1, 0
  UNION ALL SELECT 973, 2046, 5, 1, 0
  UNION ALL SELECT 974, 2047, 5, 1, 0
  UNION ALL SELECT 975, 2048, 5, 1, 0
  UNION ALL SELECT 976, 2049, 5, 1, 0
  UNION ALL SELECT 977, 2050, 5, 1, 0
  UNION ALL SELECT 978, 2051, 5, 1, 0
  UNION ALL SELECT 979, 2052, 5, 1, 0
  UNION ALL SELECT 980, 2053, 5, 1, 0
  UNION ALL SELECT 981, 2054, 5, 1, 0
  UNION ALL SELECT 982, 2055, 5, 1, 0
  UNION ALL SELECT 983, 2056, 5, 1, 0
  UNION ALL SELECT 984, 2057, 5, 1, 0
  UNION ALL SELECT 985, 2058, 5, 1, 0
  UNION ALL SELECT 986, 2059, 5, 1, 0
  UNION ALL SELECT 991, 2025, 3, 1000, 0
  UNION ALL SELECT 992, 2024, 3, 0, 0
  UNION ALL SELECT 993, 2025, 1, 9000, 0
  UNION ALL SELECT 994, 2024, 1, 4000, 0
  UNION ALL SELECT 961, 2023, 3, 1000, 0
  UNION ALL SELECT 962, 2022, 3, 0, 0
  UNION ALL SELECT 963, 2023, 1, 9000, 0
  UNION ALL SELECT 964, 2022, 1, 4000, 0
  UNION ALL SELECT 999, 4001, 5, 1, 0
) AS seed
WHERE NOT EXISTS (SELECT 1 FROM t_warncond c WHERE c.wd_id = seed.wd_id AND c.p_index = seed.p_index);
