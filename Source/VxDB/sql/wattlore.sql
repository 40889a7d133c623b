-- The suite's database: every table, and the rows the suite needs to start.
--
-- Apply it once to an empty database (scripts/apply-schema does, for the servers of
-- scripts/run and scripts/test-db). The same script creates the tables of a file
-- database for the connection-string back-end: the server runs what stands in
-- "/*! ... */" (auto-increment keys, table options), the file database skips it as a
-- comment, and an "INTEGER ... PRIMARY KEY" column numbers its rows by itself there.
--
-- Every column has a default, so the statements of the suite that leave columns out
-- work in the server's strict mode. Date-time columns are server date-times: writers
-- use forms without leading zeros, readers order and compare them as times, and an
-- open alarm interval ends in the marker 0000-01-01 00:00:00 or 0001-01-01 00:00:00.
-- Table names keep their exact case.

-- Configuration ------------------------------------------------------------------

CREATE TABLE t_ambrel_type (
  ab_t_id INT NOT NULL PRIMARY KEY,
  ab_t_name VARCHAR(100) NOT NULL DEFAULT '',
  ab_t_enable INT NOT NULL DEFAULT 0,
  ab_t_dllname VARCHAR(260) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Adapters (the monitored devices); ab_id 1..2999 is the device number of the data
-- identifiers. Rows are never deleted: ab_delflag marks a removed adapter.
CREATE TABLE t_ambrel (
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
CREATE INDEX ix_ambrel_live ON t_ambrel (ab_delflag, ab_id);

-- Which device types (history tables) an adapter type feeds.
CREATE TABLE t_ambrel_manage (
  ab_t_id INT NOT NULL DEFAULT 0,
  dt_id INT NOT NULL DEFAULT 0,
  abm_index INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ab_t_id, dt_id)
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE t_devtype (
  dt_id INT NOT NULL PRIMARY KEY,
  dt_name VARCHAR(100) NOT NULL DEFAULT '',
  dt_historytable VARCHAR(64) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Areas: 3000 is the root ("All Devices"), the others 3001..4095.
CREATE TABLE t_area (
  a_id INT NOT NULL PRIMARY KEY,
  a_name VARCHAR(100) NOT NULL DEFAULT '',
  a_memo VARCHAR(255) NOT NULL DEFAULT '',
  a_index INT NOT NULL DEFAULT 0,
  a_preid INT NOT NULL DEFAULT 3000
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- The parameter dictionary; rows with p_cmdup 6 are the columns of the history
-- table of their dt_id, named by p_fieldname.
CREATE TABLE t_param (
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
CREATE INDEX ix_param_type ON t_param (ab_t_id, p_id);

CREATE TABLE t_listshowtype (
  ls_id INT NOT NULL PRIMARY KEY,
  ab_t_id INT NOT NULL DEFAULT 0,
  ls_name VARCHAR(100) NOT NULL DEFAULT '',
  ls_type INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE t_status (
  ab_t_id INT NOT NULL DEFAULT 0,
  p_id INT NOT NULL DEFAULT 0,
  s_value1 DOUBLE NOT NULL DEFAULT 0,
  s_mask INT NOT NULL DEFAULT 0,
  s_name VARCHAR(100) NOT NULL DEFAULT '',
  s_level INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_status_param ON t_status (ab_t_id, p_id);

CREATE TABLE t_devsignalparam (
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
CREATE INDEX ix_devsignalparam_dev ON t_devsignalparam (ab_id);

CREATE TABLE t_devenviparam (
  ab_id INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  p_id INT NOT NULL DEFAULT 0,
  p_fielddesc VARCHAR(100) NOT NULL DEFAULT '',
  p_unit VARCHAR(32) NOT NULL DEFAULT '',
  p_use INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE t_devenvistatus (
  ab_id INT NOT NULL DEFAULT 0,
  ab_t_id INT NOT NULL DEFAULT 0,
  p_id INT NOT NULL DEFAULT 0,
  s_use INT NOT NULL DEFAULT 0,
  s_name VARCHAR(100) NOT NULL DEFAULT '',
  s_warn VARCHAR(255) NOT NULL DEFAULT '',
  s_cancelwarn VARCHAR(255) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE t_DevRelayDesc (
  ab_id INT NOT NULL DEFAULT 0,
  r_id INT NOT NULL DEFAULT 0,
  r_use INT NOT NULL DEFAULT 0,
  r_fielddesc VARCHAR(100) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE t_devPowerSwitch (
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
CREATE TABLE t_warnclass (
  wcl_id INT NOT NULL PRIMARY KEY,
  wcl_name VARCHAR(64) NOT NULL DEFAULT '',
  wcl_color INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

CREATE TABLE t_warndefine (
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
CREATE INDEX ix_warndefine_type ON t_warndefine (ab_t_id, wd_id);

CREATE TABLE t_warncond (
  wd_id INT NOT NULL DEFAULT 0,
  p_index INT NOT NULL DEFAULT 0,
  wc_mask INT NOT NULL DEFAULT 0,
  wc_value1 DOUBLE NOT NULL DEFAULT 0,
  wc_value2 DOUBLE NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_warncond_define ON t_warncond (wd_id);

-- Alarm receivers; wt_id 4 pager, 5 SMS, 6 e-mail, 7 voice.
CREATE TABLE t_userwarn (
  uw_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  U_name VARCHAR(100) NOT NULL DEFAULT '',
  wt_id INT NOT NULL DEFAULT 0,
  uw_target VARCHAR(255) NOT NULL DEFAULT '',
  uw_memo VARCHAR(255) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Operators; u_password holds the 32 lower-case hex digits of the password digest.
CREATE TABLE t_user (
  u_id INT NOT NULL PRIMARY KEY,
  u_name VARCHAR(64) NOT NULL DEFAULT '',
  u_password VARCHAR(64) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;

-- Records --------------------------------------------------------------------------

CREATE TABLE t_systemlog (
  sl_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  sl_objectid INT NOT NULL DEFAULT 0,
  u_id INT NOT NULL DEFAULT 0,
  sl_occurtime DATETIME NULL DEFAULT NULL,
  sl_memo VARCHAR(1000) NOT NULL DEFAULT ''
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_systemlog_object ON t_systemlog (sl_objectid);

CREATE TABLE t_eventlist (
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
CREATE INDEX ix_eventlist_dev ON t_eventlist (ab_id, el_time);

-- Alarm intervals; an open one ends in a marker (see above).
CREATE TABLE t_warnevent (
  we_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  wd_id INT NOT NULL DEFAULT 0,
  ab_id INT NOT NULL DEFAULT 0,
  we_occurtime DATETIME NULL DEFAULT NULL,
  we_canceltime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_warnevent_dev ON t_warnevent (ab_id, wd_id);

CREATE TABLE t_warnevent_ac (
  we_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  wd_id INT NOT NULL DEFAULT 0,
  ab_id INT NOT NULL DEFAULT 0,
  we_occurtime DATETIME NULL DEFAULT NULL,
  we_canceltime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_warnevent_ac_dev ON t_warnevent_ac (ab_id, wd_id);

-- History: one table per device type (t_devtype.dt_historytable) with one numeric
-- column per parameter of the type; the parameter dictionary adds those columns.
CREATE TABLE t_ups_history (
  h_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_ups_history_dev ON t_ups_history (ab_id, h_datetime);

CREATE TABLE t_ups3_history (
  h_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_ups3_history_dev ON t_ups3_history (ab_id, h_datetime);

CREATE TABLE t_batterymonitor_history (
  h_id INTEGER NOT NULL PRIMARY KEY /*! AUTO_INCREMENT */,
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_batterymonitor_history_dev ON t_batterymonitor_history (ab_id, h_datetime);

-- Per-battery rows of battery monitors (BTemp and the others as stored, x100).
CREATE TABLE t_battery_history (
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
CREATE INDEX ix_battery_history_dev ON t_battery_history (ab_id, h_datetime);

-- Per-switch rows of single-phase UPS adapters; the switch parameters add columns.
CREATE TABLE t_power_switch_history (
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL,
  powernumber INT NOT NULL DEFAULT 0
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_power_switch_history_dev ON t_power_switch_history (ab_id, h_datetime);

CREATE TABLE t_ups_ammeter_history (
  ab_id INT NOT NULL DEFAULT 0,
  h_datetime DATETIME NULL DEFAULT NULL,
  AmmeterNum INT NULL DEFAULT NULL
) /*! ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 */;
CREATE INDEX ix_ups_ammeter_history_dev ON t_ups_ammeter_history (ab_id, h_datetime);

-- Rows the suite needs to start ------------------------------------------------------

INSERT INTO t_ambrel_type (ab_t_id, ab_t_name, ab_t_enable, ab_t_dllname) VALUES
  (1, 'UPS', 1, 'Wtx_UPS.dll'),
  (10, 'Three-phase UPS', 1, 'Wtx_ThreeUPS.dll'),
  (12, 'Battery monitor', 1, 'Wtx_Battery.dll');

INSERT INTO t_devtype (dt_id, dt_name, dt_historytable) VALUES
  (1, 'UPS', 't_ups_history'),
  (10, 'Three-phase UPS', 't_ups3_history'),
  (12, 'Battery monitor', 't_batterymonitor_history');

INSERT INTO t_ambrel_manage (ab_t_id, dt_id, abm_index) VALUES
  (1, 1, 1),
  (10, 10, 2),
  (12, 12, 3);

INSERT INTO t_area (a_id, a_name, a_memo, a_index, a_preid) VALUES
  (3000, 'All Devices', '', 0, 0);

-- Colours: green, yellow, orange, red.
INSERT INTO t_warnclass (wcl_id, wcl_name, wcl_color) VALUES
  (1, 'Information', 32768),
  (2, 'Warning', 65535),
  (3, 'Serious warning', 33023),
  (4, 'Alarm', 255);

-- The administrator. No password is built in: an empty digest matches no password,
-- so nobody can log in until the installation sets one (scripts/apply-schema does).
INSERT INTO t_user (u_id, u_name, u_password) VALUES
  (1, 'admin', '');
